#pragma once

#include <string>
#include <string_view>

namespace tz::db {

// The SQLite VFS that opens every file of a connection beneath a folder descriptor the connection
// holds: the database, its journal, write-ahead log and shared memory. It takes only names made by
// `beneath_name`, so nothing is ever opened by a path the kernel resolves again as text.
inline constexpr const char* kBeneathVfs = "tz-beneath";

// Registers the VFS beside the default one; SQLite must not have opened a connection yet.
// Where SQLite refuses any part of it, the VFS stays unregistered and connections through it fail.
void register_beneath_vfs();

// The name SQLite is given for `name` in the folder `folder_fd` stands for; empty where the descriptor
// is not open.
std::string beneath_name(int folder_fd, std::string_view name);

}  // namespace tz::db
