#include "shell/command_paths.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "common/command_error.h"
#include "common/json.h"
#include "common/unicode_trim.h"

namespace tz::shell {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDatabaseName = "tavori-learn.db";
constexpr const char* kOutsideScope = "lies outside the folders the app may use and was not picked in a dialog";

// The form the path service gives: normalised, without a trailing separator.
fs::path plain(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

DataLocation location_under(const fs::path& root) {
  return {plain(root / kDatabaseName), plain(root / "media"), plain(root / "deck-covers")};
}

}  // namespace

CommandPaths::CommandPaths(const AppFolders& folders, const FsScope& scope) : folders_(folders), scope_(scope) {}

DataLocation CommandPaths::default_location() const {
  return {plain(fs::path(folders_.config) / kDatabaseName), plain(fs::path(folders_.local_data) / "media"),
          plain(fs::path(folders_.local_data) / "deck-covers")};
}

// Read as the page saved it: a non-blank string, used as stored.
std::optional<fs::path> CommandPaths::saved_root() const {
  std::ifstream in(fs::path(folders_.data) / kBootstrapStore, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  Json store = Json::parse(text.str(), nullptr, false);
  if (!store.is_object() || !store.contains("dataRoot") || !store["dataRoot"].is_string()) return std::nullopt;
  std::string root = store["dataRoot"].get<std::string>();
  if (is_blank(root)) return std::nullopt;
  return fs::path(root);
}

DataLocation CommandPaths::current_location() const {
  if (auto root = saved_root()) {
    DataLocation custom = location_under(*root);
    std::error_code error;
    if (custom.database.is_absolute() && fs::exists(custom.database, error) && scope_.allows(custom.database)) {
      return custom;
    }
  }
  return default_location();
}

DataLocation CommandPaths::location_of(const fs::path& database) const {
  DataLocation standard = default_location();
  if (resolve_real_path(plain(database)) == resolve_real_path(standard.database)) return standard;
  if (database.filename() == kDatabaseName) return location_under(database.parent_path());
  return {};
}

void CommandPaths::check(std::string_view key, const std::string& path, PathRole role) const {
  refuse_nul(path);
  auto refuse = [&](const std::string& why) {
    throw CommandError("forbidden path: " + std::string(key) + " " + path + " " + why);
  };
  // Compared as written: the page builds these paths with the path service from the same folders.
  auto expect = [&](const fs::path& wanted, const char* what, const char* location) {
    if (plain(path) != wanted) {
      refuse(std::string("is not the ") + what + " of the " + location + " data location (" + wanted.string() + ")");
    }
  };
  const fs::path given = path;
  switch (role) {
    case PathRole::data_database:
      return expect(current_location().database, "database", "current");
    case PathRole::data_card_media:
      return expect(current_location().card_media, "card image folder", "current");
    case PathRole::data_deck_covers:
      return expect(current_location().deck_covers, "deck cover folder", "current");
    case PathRole::default_database:
      return expect(default_location().database, "database", "default");
    case PathRole::default_card_media:
      return expect(default_location().card_media, "card image folder", "default");
    case PathRole::default_deck_covers:
      return expect(default_location().deck_covers, "deck cover folder", "default");
    case PathRole::new_data_root:
      if (!scope_.granted_folder_holds(given)) refuse("lies outside the folders granted through the folder dialog");
      if (auto refusal = scope_.write_refusal(given)) refuse(*refusal);
      return;
    case PathRole::chosen_source:
      if (!scope_.allows(given)) refuse(kOutsideScope);
      return;
    case PathRole::chosen_target: {
      if (!given.is_absolute()) refuse(kOutsideScope);
      fs::path target;
      try {
        target = resolve_write_target(given);
      } catch (const std::system_error& error) {
        refuse(error.code().message());
      }
      if (!scope_.allows(target)) refuse(kOutsideScope);
      if (auto refusal = scope_.write_refusal(target)) refuse(*refusal);
      return;
    }
  }
  refuse("has an unknown role");
}

}  // namespace tz::shell
