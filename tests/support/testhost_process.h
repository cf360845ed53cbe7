#pragma once

// The real test host as a child process over temporary user folders, to kill it and start it
// again like a user whose program died.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "common/json.h"

namespace tz::testing {

struct HostAnswer {
  int status = 0;  // 0 when no answer came (the host died)
  std::string body;
};

class TesthostProcess {
 public:
  // `home` holds the user folders (config, data, cache, state) and the temporary folder.
  explicit TesthostProcess(std::filesystem::path home);
  ~TesthostProcess();
  TesthostProcess(const TesthostProcess&) = delete;
  TesthostProcess& operator=(const TesthostProcess&) = delete;

  HostAnswer call(const std::string& name, const Json& args) const;
  // Queues the answers of the next dialogs: {"open": [...], "save": [...], "message": [...]}.
  void script_dialogs(const Json& script) const;
  // Posts raw bytes; `header_args` becomes X-Ipc-Args when not empty.
  HostAnswer post(const std::string& name, const std::string& body, const std::string& header_args = {}) const;
  // SIGKILL, then waits for the process to be gone.
  void kill_now();
  pid_t pid() const { return pid_; }

  // The application folders of the host, as the page resolves them.
  static std::filesystem::path config_folder(const std::filesystem::path& home);
  static std::filesystem::path data_folder(const std::filesystem::path& home);
  static std::filesystem::path temp_folder(const std::filesystem::path& home);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int stdin_ = -1;
};

}  // namespace tz::testing
