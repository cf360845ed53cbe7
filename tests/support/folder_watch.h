#pragma once

// What a test watches of a folder that lies outside what the code under test may reach: its
// contents, and every open, read or change of the entries directly in it.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "support/temp_dir.h"

namespace tz::testing {

// Every file below `folder` with its bytes (a link with its target), to tell whether anything changed.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = read_file(entry.path());
    } else {
      files[name] = "folder";
    }
  }
  return files;
}

// Lists what is done to the files directly in a folder while it lives: an open, a read, a change.
class FolderWatch {
 public:
  explicit FolderWatch(const std::filesystem::path& folder) : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(
        watch_.get(), folder.c_str(),
        IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
  }
  std::vector<std::string> seen() const {
    std::vector<std::string> events;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = ::read(watch_.get(), buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        events.push_back(std::to_string(event->mask) + " " + (event->len > 0 ? event->name : "(the folder)"));
        at += sizeof(inotify_event) + event->len;
      }
    }
    return events;
  }

 private:
  FileDescriptor watch_;
};

}  // namespace tz::testing
