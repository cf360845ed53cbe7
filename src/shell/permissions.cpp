#include "shell/permissions.h"

#include <initializer_list>

namespace tz::shell {
namespace {

void grant(std::set<std::string, std::less<>>& set, std::string_view service,
           std::initializer_list<const char*> operations) {
  for (const char* operation : operations) set.insert(std::string(service) + "|" + operation);
}

}  // namespace

PermissionSet PermissionSet::for_main_window() {
  PermissionSet set;
  auto& g = set.granted_;
  grant(g, "sql", {"load", "execute", "select", "close"});
  grant(g, "store",
        {"load", "get_store", "get", "set", "has", "delete", "clear", "reset", "keys", "values", "entries", "length",
         "reload", "save"});
  grant(g, "fs",
        {"exists", "mkdir", "create", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
         "read_text_file_lines_next", "write", "write_file", "write_text_file", "copy_file", "rename", "remove",
         "truncate", "ftruncate"});
  grant(g, "dialog", {"message", "open", "save"});
  grant(g, "opener", {"reveal_item_in_dir"});
  // The shell's default set: facts, events, path operations and read-only window queries.
  grant(g, "app",
        {"version", "name", "identifier", "bundle_type", "tauri_version", "supports_multiple_windows",
         "register_listener", "remove_listener"});
  grant(g, "event", {"listen", "unlisten", "emit", "emit_to"});
  grant(g, "path",
        {"resolve_directory", "resolve", "join", "normalize", "dirname", "basename", "extname", "is_absolute"});
  grant(g, "resources", {"close"});
  grant(g, "window",
        {"scale_factor", "inner_position", "outer_position", "inner_size", "outer_size", "is_fullscreen",
         "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable", "is_visible", "title", "theme",
         "current_monitor", "primary_monitor", "available_monitors"});
  // The one window change the page may ask for: the toolkit's theme, so native popups match the page.
  grant(g, "window", {"set_theme"});
  return set;
}

bool PermissionSet::allows(std::string_view service, std::string_view operation) const {
  std::string key;
  key.reserve(service.size() + operation.size() + 1);
  key.append(service).append("|").append(operation);
  return granted_.contains(key);
}

}  // namespace tz::shell
