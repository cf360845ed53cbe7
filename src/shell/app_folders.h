#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tz::shell {

inline constexpr std::string_view kAppIdentifier = "app.tavori.zirer";
inline constexpr std::string_view kProductName = "TAVORI Zirer";

// The per-user application folders, resolved from the XDG base directories.
struct AppFolders {
  std::string config;      // appConfig
  std::string data;        // appData
  std::string local_data;  // appLocalData
  std::string cache;       // appCache
  std::string log;         // appLog
  std::string home;

  static AppFolders from_environment();
  // The folder for a directory name ("appConfig", ..., "home"); nullopt for an unknown name.
  std::optional<std::string> resolve(std::string_view directory) const;
};

}  // namespace tz::shell
