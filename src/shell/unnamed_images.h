#pragma once

#include <string>

#include "common/statement_bounds.h"
#include "shell/command_paths.h"

namespace tz::shell {

// Removes from the image folders of a database the files a kill left behind after their rows were gone (or
// before any row came to name them): only regular files named the way the page names the images it stores
// (a UUID and an image extension), and only while no row of the database names a file of that name. A
// database without the page's tables, or without image folders, is left alone. Called before the page's
// connection opens the file, after an interrupted restore was finished, so nothing else writes rows or
// images meanwhile. Never fails: a file that stays costs only disk space.
void remove_unnamed_images(const std::string& database_path, const DataLocation& location,
                           StatementBounds bounds = {}) noexcept;

}  // namespace tz::shell
