#include "card_persistence/note_commands.h"

#include "lib/not_available.h"

namespace tz::card_persistence {

Json create_single_card_note_command(const ArgumentReader&) { command_not_available("create_single_card_note"); }
Json update_single_card_note_command(const ArgumentReader&) { command_not_available("update_single_card_note"); }
Json create_cloze_note_command(const ArgumentReader&) { command_not_available("create_cloze_note"); }
Json update_cloze_note_command(const ArgumentReader&) { command_not_available("update_cloze_note"); }
Json create_reverse_note_command(const ArgumentReader&) { command_not_available("create_reverse_note"); }
Json update_reverse_note_command(const ArgumentReader&) { command_not_available("update_reverse_note"); }
Json create_image_occlusion_note_command(const ArgumentReader&) { command_not_available("create_image_occlusion_note"); }
Json update_image_occlusion_note_command(const ArgumentReader&) { command_not_available("update_image_occlusion_note"); }

}  // namespace tz::card_persistence
