/*
 * Starts the test host as a child whose user folders all point into one home folder, learns its
 * port from the first line it prints, and then sends it HTTP requests on the loopback address.
 * pid_, stdin_ and port_ are the shared state: the write end of the stdin pipe keeps the host
 * running, and pid_ drops to -1 once the child has been reaped, after which kill_now, end_within
 * and the destructor return early.
 */
#include "support/testhost_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace tz::testing {
namespace fs = std::filesystem;

fs::path TesthostProcess::config_folder(const fs::path& home) { return home / "config/app.tavori.zirer"; }
fs::path TesthostProcess::data_folder(const fs::path& home) { return home / "data/app.tavori.zirer"; }
fs::path TesthostProcess::temp_folder(const fs::path& home) { return home / "tmp"; }

TesthostProcess::TesthostProcess(fs::path home, const std::vector<std::string>& environment_added) {
  // TMPDIR points at this folder, so it has to exist before the host starts.
  fs::create_directories(temp_folder(home));
  std::vector<std::string> variables = {"HOME=" + home.string(),
                                        "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string(),
                                        "XDG_STATE_HOME=" + (home / "state").string(),
                                        "TMPDIR=" + temp_folder(home).string(),
                                        "PATH=/usr/bin:/bin"};
  variables.insert(variables.end(), environment_added.begin(), environment_added.end());
  // These pointers reach into the strings of variables, which must therefore outlive posix_spawn;
  // the closing null pointer ends the list for spawn.
  std::vector<char*> environment;
  for (auto& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);

  int out[2], in[2];
  // Close-on-exec keeps all four pipe ends out of the host; the dup2 actions still give it its
  // stdout and stdin, because dup2 clears that flag on the new descriptor.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  std::string program = TZ_TESTHOST_PATH;
  char* argv[] = {program.data(), nullptr};
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(in[0]);
  stdin_ = in[1];  // the host ends when this closes
  if (rc != 0) throw std::runtime_error("the test host could not be started");
  // Reads one byte at a time so that nothing past the first line is taken from the pipe; end of
  // file also stops the loop.
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  auto colon = line.rfind(':');
  if (colon == std::string::npos) throw std::runtime_error("the test host printed no address: " + line);
  port_ = std::stoi(line.substr(colon + 1));
}

TesthostProcess::~TesthostProcess() {
  // Closing stdin lets the host end by itself; SIGTERM and waitpid then make sure it is gone and
  // reaped before the test moves on.
  if (stdin_ >= 0) ::close(stdin_);
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

void TesthostProcess::kill_now() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool TesthostProcess::end_within(std::chrono::seconds limit) {
  if (pid_ <= 0) return true;
  // Closing stdin asks the host to end; the loop then polls every 20 ms without blocking, so a 2 s
  // limit allows about 100 checks before SIGKILL and a false result.
  if (stdin_ >= 0) ::close(stdin_);
  stdin_ = -1;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    ::usleep(20'000);
  }
  kill_now();
  return false;
}

HostAnswer TesthostProcess::post(const std::string& name, const std::string& body,
                                 const std::string& header_args) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(600, 0);
  client.set_write_timeout(600, 0);
  httplib::Headers headers;
  // The content type follows the same switch: with header arguments the body is raw bytes,
  // otherwise JSON.
  if (!header_args.empty()) headers.emplace("X-Ipc-Args", header_args);
  // Streamed, so the request starts as soon as it is connected: the host drops a connection that stays
  // silent for seconds, and copying a body of many MiB first can take that long on a busy machine.
  auto result = client.Post(
      "/__ipc/" + httplib::detail::encode_query_param(name), headers, body.size(),
      [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // Hands out at most 64 KiB from `offset` per call; the result of the write tells httplib
        // whether to go on, so a broken connection stops the upload.
        return sink.write(body.data() + offset, std::min<std::size_t>(length, 1 << 16));
      },
      header_args.empty() ? "application/json" : "application/octet-stream");
  // A request that got no response becomes status 0 with httplib's error text, the value
  // HostAnswer uses for a host that died.
  if (!result) return {0, httplib::to_string(result.error())};
  return {result->status, result->body};
}

// Writes the whole request itself on a plain socket: the headers with Content-Length, then the
// body, with Connection: close so that the host closing the socket marks the end of the answer.
HostAnswer TesthostProcess::post_in_full(const std::string& name, const std::string& body) const {
  int socket_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket_fd);
    return {0, "connect failed"};
  }
  std::string request = "POST /__ipc/" + httplib::detail::encode_query_param(name) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nConnection: close\r\n"
                        "Content-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n";
  for (const std::string* part : {static_cast<const std::string*>(&request), &body}) {
    for (std::size_t sent = 0; sent < part->size();) {
      // MSG_NOSIGNAL turns a write to a host that is gone into an error instead of a SIGPIPE that
      // would end the test; send may take fewer bytes than asked, hence the loop.
      ssize_t n = ::send(socket_fd, part->data() + sent, part->size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(socket_fd);
        return {0, std::string("send failed: ") + std::strerror(errno)};
      }
      sent += static_cast<std::size_t>(n);
    }
  }
  std::string answer;
  char buffer[1 << 16];
  // recv returns 0 once the host closes; an error other than EINTR keeps whatever arrived so far.
  for (ssize_t n; (n = ::recv(socket_fd, buffer, sizeof buffer, 0)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(socket_fd);
  auto space = answer.find(' ');
  auto body_start = answer.find("\r\n\r\n");
  if (space == std::string::npos || body_start == std::string::npos) return {0, answer};
  // For "HTTP/1.1 200 OK" the first space is at 8, so the three characters from 9 give 200; the
  // body is everything after the first blank line.
  return {std::stoi(answer.substr(space + 1, 3)), answer.substr(body_start + 4)};
}

HostAnswer TesthostProcess::call(const std::string& name, const Json& args) const { return post(name, args.dump()); }

void TesthostProcess::script_dialogs(const Json& script) const {
  httplib::Client client("127.0.0.1", port_);
  auto result = client.Post("/__test/dialogs", script.dump(), "application/json");
  if (!result || result->status != 200) throw std::runtime_error("scripting the dialogs failed");
}

}  // namespace tz::testing
