/*
 * Maps command names to handlers and runs them. find_command first rejects names outside the
 * table's length range, then scans the fixed table. dispatch_command runs synchronous entries at
 * once on the calling thread. It moves every task request into a shared copy that a task on the
 * executor owns until its handler has answered.
 */
#include "commands/dispatch_command.h"

#include <algorithm>
#include <array>
#include <memory>

#include "backup/backup_commands.h"
#include "card_persistence/note_commands.h"
#include "commands/storage_location_commands.h"

namespace tz {
namespace {

using enum CommandMode;
namespace cp = card_persistence;

// Grouped by name length, in the order the names are compared.
constexpr auto kCommands = std::to_array<CommandEntry>({
    {"create_cloze_note", task, cp::create_cloze_note_command},
    {"update_cloze_note", task, cp::update_cloze_note_command},
    {"create_reverse_note", task, cp::create_reverse_note_command},
    {"update_reverse_note", task, cp::update_reverse_note_command},
    {"migrate_storage_files", synchronous, migrate_storage_files_command},
    {"restore_storage_files", synchronous, restore_storage_files_command},
    {"create_single_card_note", task, cp::create_single_card_note_command},
    {"update_single_card_note", task, cp::update_single_card_note_command},
    {"rollback_default_database", synchronous, rollback_default_database_command},
    {"export_tavori_learn_backup", task, backup::export_tavori_learn_backup_command},
    {"preview_tavori_learn_backup", task, backup::preview_tavori_learn_backup_command},
    {"restore_tavori_learn_backup", task, backup::restore_tavori_learn_backup_command},
    {"create_image_occlusion_note", task, cp::create_image_occlusion_note_command},
    {"update_image_occlusion_note", task, cp::update_image_occlusion_note_command},
});

// A name of any other length is refused before it is compared.
constexpr auto name_length = [](const CommandEntry& entry) { return entry.name.size(); };
// Computed at compile time from the table, so an entry with a new shortest or longest name widens
// the accepted range by itself.
constexpr std::size_t kShortestName = name_length(std::ranges::min(kCommands, {}, name_length));
constexpr std::size_t kLongestName = name_length(std::ranges::max(kCommands, {}, name_length));

}  // namespace

std::optional<CommandEntry> find_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return std::nullopt;
  for (const auto& entry : kCommands) {
    // The size test skips the byte comparison for names of another length.
    if (entry.name.size() == name.size() && entry.name == name) return entry;
  }
  return std::nullopt;
}

bool dispatch_command(CommandRequest& request, Executor& executor, const PathPolicy& paths, StatementBounds bounds) {
  auto entry = find_command(request.name);
  if (!entry) return false;
  if (entry->mode == synchronous) {
    run_command(entry->handler, request.name, request.args, request.responder, paths, bounds);
    return true;
  }
  // The request is moved out here, leaving the caller's object moved-from once a task is spawned.
  // The shared_ptr keeps the name, args and responder alive for the task.
  auto owned = std::make_shared<CommandRequest>(std::move(request));
  // The handler is copied out of the entry, which is local to this call.
  executor.spawn([handler = entry->handler, owned, &paths, bounds] {
    run_command(handler, owned->name, owned->args, owned->responder, paths, bounds);
  });
  return true;
}

}  // namespace tz
