/*
 * Builds the main window's grants as "service|operation" keys and answers lookups against them. A
 * service with an operation table is granted every name in that table; the other services get
 * explicit name lists.
 */
#include "shell/permissions.h"

#include <cstddef>
#include <initializer_list>

#include "shell/services/dialog_service.h"
#include "shell/services/fs_service.h"
#include "shell/services/path_service.h"
#include "shell/services/sql_service.h"
#include "shell/services/store_service.h"
#include "shell/services/window_service.h"

namespace tz::shell {
namespace {

void grant(std::set<std::string, std::less<>>& set, std::string_view service,
           std::initializer_list<const char*> operations) {
  // Granting the same key twice leaves one entry in the set.
  for (const char* operation : operations) set.insert(std::string(service) + "|" + operation);
}

// Every name of a service's table.
template <class Operation, std::size_t N>
void grant(std::set<std::string, std::less<>>& set, std::string_view service,
           const OperationTable<Operation, N>& table) {
  for (const auto& entry : table) set.insert(std::string(service) + "|" + std::string(entry.name));
}

}  // namespace

// Each call builds a new set from the tables and lists below.
PermissionSet PermissionSet::for_main_window() {
  PermissionSet set;
  auto& g = set.granted_;
  grant(g, "sql", kSqlOperations);
  grant(g, "store", kStoreOperations);
  grant(g, "fs", kFsOperations);
  grant(g, "dialog", kDialogOperations);
  grant(g, "opener", kOpenerOperations);
  // The shell's default set: facts, events, path operations and read-only window queries.
  grant(g, "app",
        {"version", "name", "identifier", "bundle_type", "tauri_version", "supports_multiple_windows",
         "register_listener", "remove_listener"});
  grant(g, "event", {"listen", "unlisten", "emit", "emit_to"});
  grant(g, "path", kPathOperations);
  grant(g, "resources", {"close"});
  grant(g, "window", kWindowOperations);
  return set;
}

bool PermissionSet::allows(std::string_view service, std::string_view operation) const {
  std::string key;
  key.reserve(service.size() + operation.size() + 1);
  // Same layout as grant: ("event", "listen") becomes "event|listen".
  key.append(service).append("|").append(operation);
  // Only an exact key allows, so an unlisted service or operation is refused.
  return granted_.contains(key);
}

}  // namespace tz::shell
