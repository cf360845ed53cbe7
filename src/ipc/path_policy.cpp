/*
 * Gives an opened source a name that code opening files by name can use to reach the same entry;
 * the plain path is used when no entry was opened.
 */
#include "ipc/path_policy.h"

#include "common/open_beneath.h"

namespace tz {

std::string OpenedPath::source_name() const { return entry.valid() ? reaching_name(entry, path) : path; }

}  // namespace tz
