/*
 * Derives the per-user folders by appending the application identifier to each XDG base directory
 * GLib reports, and maps the page's directory names onto them.
 */
#include "shell/app_folders.h"

#include <glib.h>

namespace tz::shell {

AppFolders AppFolders::from_environment() {
  const std::string id(kAppIdentifier);
  auto under = [&](const char* base) { return std::string(base) + "/" + id; };
  AppFolders folders;
  folders.config = under(g_get_user_config_dir());
  folders.data = under(g_get_user_data_dir());
  // appLocalData shares the data folder.
  folders.local_data = folders.data;
  folders.cache = under(g_get_user_cache_dir());
  // Logs go in a logs subfolder of the identifier's state folder.
  folders.log = under(g_get_user_state_dir()) + "/logs";
  folders.home = g_get_home_dir();
  return folders;
}

std::optional<std::string> AppFolders::resolve(std::string_view directory) const {
  if (directory == "appConfig") return config;
  if (directory == "appData") return data;
  if (directory == "appLocalData") return local_data;
  if (directory == "appCache") return cache;
  if (directory == "appLog") return log;
  // home is the plain home directory, without the identifier.
  if (directory == "home") return home;
  return std::nullopt;
}

}  // namespace tz::shell
