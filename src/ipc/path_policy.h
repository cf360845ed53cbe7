#pragma once

#include <string>
#include <string_view>

#include "common/file_descriptor.h"

namespace tz {

// What a path argument of a command stands for. Which paths fit is the shell's decision: it holds
// the file-system scope and knows where the data lives.
enum class PathRole {
  data_database,        // the database file of the current data location
  data_card_media,      // its card image folder
  data_deck_covers,     // its deck cover folder
  default_database,     // the database file of the default data location
  default_card_media,   // its card image folder
  default_deck_covers,  // its deck cover folder
  new_data_root,        // where a move puts the data: inside a folder granted through the folder dialog
  chosen_source,        // a file the user chose to read: picked in a dialog, or inside the scope
  chosen_target,        // a file the user chose to write: the same, and never a file the host keeps
};

// A path argument as the policy resolved it, with what the resolution opened, so that the command
// acts on that and never looks the path up again.
struct OpenedPath {
  std::string path;  // as `PathPolicy::resolve` gives it
  // A chosen source, or a folder (image folders, a new data root) itself (O_PATH); invalid when it
  // is missing (a folder: or no folder) or was not opened.
  FileDescriptor entry;
  // The folder that holds a chosen target, a folder or a database file (O_PATH); invalid when not opened.
  FileDescriptor folder;
  std::string name;  // a folder's or a database file's name in `folder`

  // A name that opens the resolved source itself, for code that opens files by name: the
  // descriptor's /proc entry while it is open and /proc is there, else `path`.
  std::string source_name() const;
};

// Checks the path arguments of the commands before they are used.
class PathPolicy {
 public:
  virtual ~PathPolicy() = default;
  // Where the path lies as the kernel resolved it inside the scope, links resolved, for the command
  // to use; the path unchanged where only the command's own message can follow (an empty or
  // missing database). Throws CommandError naming the argument, the path and why it is refused.
  virtual std::string resolve(std::string_view key, const std::string& path, PathRole role) const = 0;
  // The same check, keeping the descriptors the resolution opened (a policy that opens none gives
  // only the path).
  virtual OpenedPath open(std::string_view key, const std::string& path, PathRole role) const {
    return {resolve(key, path, role), {}, {}};
  }
  // The command made the file at an opened target: a file picked there is now that file.
  virtual void made(const OpenedPath& /*target*/) const {}
};

}  // namespace tz
