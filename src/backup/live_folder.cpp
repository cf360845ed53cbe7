/*
 * Builds the LiveFolder a restore reaches a live image folder through, sharing one descriptor of
 * its holding folder among every copy.
 */
#include "backup/live_folder.h"

#include "common/command_error.h"
#include "common/open_beneath.h"

namespace tz::backup {
namespace fs = std::filesystem;

LiveFolder live_folder_at(const fs::path& path) {
  std::error_code error;
  std::string name;
  FileDescriptor parent = open_holding_folder(path, name, error);
  if (error) throw CommandError("Ordner konnte nicht gelesen werden", error);
  return {path, std::make_shared<const FileDescriptor>(std::move(parent)), std::move(name)};
}

LiveFolder live_folder_of(OpenedPath opened) {
  // An invalid holding folder means no check opened the path, so it is opened here by the path,
  // creating it when missing.
  if (!opened.folder.valid()) return live_folder_at(opened.path);
  return {opened.path, std::make_shared<const FileDescriptor>(std::move(opened.folder)), std::move(opened.name)};
}

FileDescriptor open_live_folder(const LiveFolder& folder, std::error_code& error) {
  return open_folder_at(*folder.parent, folder.name, error);
}

}  // namespace tz::backup
