#pragma once

// A storage move renames its finished copy into place before the page saves the new root and opens
// the database there. Until that first open the copy is recorded as unconfirmed: a kill or a failure
// in between leaves a copy nobody uses, which the next start, or a retry to the same folder, removes
// instead of refusing that folder for good. Only a copy that still looks the way the move made it
// goes: nothing in it but the database and the two image folders, and the database never opened.

#include <filesystem>
#include <optional>

#include "common/file_descriptor.h"

namespace tz {

// Recorded before the rename that puts the copy (`copy`, a descriptor of its folder) at `root`, so no
// kill finds it unrecorded; only that folder is ever removed for the record. Throws CommandError.
void record_unconfirmed_root(const std::filesystem::path& root, const FileDescriptor& copy);

// The record goes: the rename failed, or the page opens the database of the root.
void drop_unconfirmed_root(const std::filesystem::path& root) noexcept;
void confirm_root_of_database(const std::filesystem::path& database) noexcept;

// A retry to `root`: removes the copy when it is an unconfirmed one; true when `root` is free now.
bool remove_unconfirmed_root(const std::filesystem::path& root) noexcept;

// At start: removes the copies of moves whose process is gone, except the saved data root's.
void remove_unconfirmed_roots(const std::optional<std::filesystem::path>& saved_root) noexcept;

}  // namespace tz
