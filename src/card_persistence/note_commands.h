/*
 * Declares the command handlers that create and update each note kind: single-card, cloze, reverse
 * and image occlusion. Each takes the command's argument reader and answers with JSON.
 */
#pragma once

#include "ipc/command_handler.h"

namespace tz::card_persistence {

Json create_single_card_note_command(const ArgumentReader& args);
Json update_single_card_note_command(const ArgumentReader& args);
Json create_cloze_note_command(const ArgumentReader& args);
Json update_cloze_note_command(const ArgumentReader& args);
Json create_reverse_note_command(const ArgumentReader& args);
Json update_reverse_note_command(const ArgumentReader& args);
Json create_image_occlusion_note_command(const ArgumentReader& args);
Json update_image_occlusion_note_command(const ArgumentReader& args);

}  // namespace tz::card_persistence
