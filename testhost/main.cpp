// Loopback host for browser tests: the program's router and services behind HTTP on 127.0.0.1.
// Prints its base URL as the first line of stdout; exits on SIGTERM or when stdin closes.
#include <dlfcn.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "shell/application.h"
#include "shell/assets/asset_server.h"
#include "shell/services/scripted_dialogs.h"

namespace {

using tz::IpcRequest;
using tz::IpcResponse;
using tz::Json;

constexpr std::size_t kRequestsPerConnection = 100000;
// Chromium opens up to six connections per browser context, and a journey may run several.
constexpr std::size_t kServerThreads = 32;
constexpr time_t kTransferLimitSeconds = 600;

void refuse(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(reason, "text/plain; charset=utf-8");
}

std::string media_type(const std::string& content_type) {
  std::string type = content_type.substr(0, content_type.find(';'));
  type.erase(type.find_last_not_of(" \t") + 1);
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

// The origin the page is served from; a request that names another (a site open in a browser) is refused.
bool from_other_origin(const httplib::Request& req, const std::string& own_origin) {
  return req.has_header("Origin") && req.get_header_value("Origin") != own_origin;
}

void refuse_other_origin(httplib::Response& res, const std::string& own_origin) {
  refuse(res, 403, "the test host answers only its own page (" + own_origin + ")");
}

// Only the two kinds of body the page sends. Any web page may post text and form bodies to a
// loopback port without asking first; those never reach a service.
bool is_page_request(const httplib::Request& req) {
  std::string type = media_type(req.get_header_value("Content-Type"));
  if (req.has_header("X-Ipc-Args")) return type == "application/octet-stream";
  return type == "application/json";
}

void serve_ipc(tz::shell::IpcRouter& router, const std::string& own_origin, const httplib::Request& req,
               httplib::Response& res, const httplib::ContentReader& content) {
  // A body is read to its end even when it is refused, so the connection stays in step for the next request.
  auto drain = [&content] { content([](const char*, std::size_t) { return true; }); };
  if (from_other_origin(req, own_origin)) {
    drain();
    return refuse_other_origin(res, own_origin);
  }
  if (!is_page_request(req)) {
    drain();
    return refuse(res, 415,
                  "the test host answers /__ipc/ only with application/json, or application/octet-stream with "
                  "X-Ipc-Args");
  }
  bool binary = req.has_header("X-Ipc-Args");
  std::size_t length = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
  tz::IpcBody body(binary, length);
  content([&body](const char* data, std::size_t size) {
    body.append({data, size});
    return true;
  });
  std::promise<IpcResponse> answer;
  auto future = answer.get_future();
  IpcRequest request;
  request.name = req.matches[1];
  request.responder = tz::Responder([&answer](IpcResponse response) { answer.set_value(std::move(response)); });
  std::string header = req.get_header_value("X-Ipc-Args");
  if (tz::accept_ipc_request(request, binary ? header.c_str() : nullptr, std::move(body))) {
    router.handle(std::move(request));
  }
  IpcResponse response = future.get();
  res.status = response.status;
  res.body = std::move(response.body);
  res.set_header("Content-Type", response.content_type);
}

// Running statements are interrupted first: the server's stop waits for every request in hand, and a
// statement that never ends would keep its request, and the process, alive.
// "br" among the codings of Accept-Encoding, with no weight of zero.
bool accepts_brotli(const httplib::Request& req) {
  std::istringstream codings(req.get_header_value("Accept-Encoding"));
  std::string coding;
  while (std::getline(codings, coding, ',')) {
    std::string name = media_type(coding);
    name.erase(0, name.find_first_not_of(" \t"));
    if (name != "br") continue;
    const auto weight = coding.find("q=");
    return weight == std::string::npos || std::strtod(coding.c_str() + weight + 2, nullptr) > 0;
  }
  return false;
}

// Page files go out as the build compressed them, as the window takes them from the same table; the
// server never compresses them again (at its highest brotli quality that took seconds per request).
void serve_page_file(const httplib::Request& req, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("Vary", "Accept-Encoding");
  const bool brotli = accepts_brotli(req);
  const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
  if (!brotli) {
    auto asset = tz::shell::serve_asset(req.path);
    res.set_content(asset.body, asset.mime_type.c_str());
    return;
  }
  auto asset = tz::shell::serve_compressed_asset(req.path);
  res.set_header("Content-Encoding", "br");
  res.set_content(std::string(asset.brotli), std::string(asset.mime_type).c_str());
}

void wait_for_end(httplib::Server& server, tz::shell::ShellApplication& app, const sigset_t& signals) {
  static std::once_flag ended;
  auto end = [&server, &app] {
    std::call_once(ended, [&] {
      app.stop_statements();
      server.stop();
    });
  };
  std::thread([end] {
    char buffer[256];
    // Only the end of input stops the host: a failed read may be one injected by a fault test.
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
      if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end();
  }).detach();
  std::thread([end, signals] {
    int received = 0;
    sigwait(&signals, &received);
    end();
  }).detach();
}

// Fault tests preload libfiu and name in TZ_TESTHOST_FAULTS the failures to inject once the host is up,
// so that its start and its address line are not hit.
void start_injected_faults() {
  const char* faults = std::getenv("TZ_TESTHOST_FAULTS");
  if (faults == nullptr) return;
  using RemoteControl = int (*)(const char*, char**);
  auto control = reinterpret_cast<RemoteControl>(dlsym(RTLD_DEFAULT, "fiu_rc_string"));
  if (control == nullptr) {
    std::cerr << "TZ_TESTHOST_FAULTS is set but libfiu is not loaded\n";
    std::exit(1);
  }
  std::istringstream lines(faults);
  for (std::string line; std::getline(lines, line);) {
    char* error = nullptr;
    if (!line.empty() && control(line.c_str(), &error) != 0) {
      std::cerr << "libfiu refused " << line << ": " << (error != nullptr ? error : "") << "\n";
      std::exit(1);
    }
  }
}

}  // namespace

int main() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  tz::shell::ScriptedDialogs dialogs;
  auto app = std::make_unique<tz::shell::ShellApplication>(tz::shell::build_application_context(), dialogs, dialogs);
  auto& router = app->router();
  router.register_service("window", std::make_unique<tz::shell::WindowService>(dialogs));

  httplib::Server server;
  // Set once the port is bound, before the first request is served.
  std::string own_origin;
  // Small requests answer at once. A connection is dropped after five silent seconds, also before its
  // first request: a busy machine can keep a client that long between connecting and writing, and one
  // second lost such requests. A stop waits that long at most for idle connections.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_timeout(5);
  // Once a request has begun, reading the rest of it and writing its answer may wait as long as a busy
  // client needs: the library's five seconds dropped answers that a loaded test runner read late.
  server.set_read_timeout(kTransferLimitSeconds, 0);
  server.set_write_timeout(kTransferLimitSeconds, 0);
  // The library closes a connection after five requests by default, so every fifth page request
  // paid for a new connection. Each open connection holds one of the server's threads.
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // One byte over the largest body the page may send, so the decoder sees it and refuses it.
  server.set_payload_max_length(tz::kMaxBinaryBody + 1);
  // The server would compress text and JSON answers for any client that accepts it; IPC answers go out as
  // they are, with the size and timing the window's scheme gives them. The request object is the server's
  // own mutable one, handed to handlers as const.
  server.Post(R"(/__ipc/(.+))",
              [&](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
                const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
                serve_ipc(router, own_origin, req, res, content);
              });
  server.Post("/__test/dialogs", [&](const httplib::Request& req, httplib::Response& res) {
    if (from_other_origin(req, own_origin)) return refuse_other_origin(res, own_origin);
    if (!dialogs.apply_script(req.body)) {
      res.status = 400;
      return;
    }
    res.set_content("null", "application/json");
  });
  server.Get("/__test/dialogs", [&](const httplib::Request& req, httplib::Response& res) {
    if (from_other_origin(req, own_origin)) return refuse_other_origin(res, own_origin);
    res.set_content(dialogs.calls().dump(), "application/json");
  });
  server.Get("/__test/themes", [&](const httplib::Request& req, httplib::Response& res) {
    if (from_other_origin(req, own_origin)) return refuse_other_origin(res, own_origin);
    res.set_content(dialogs.themes().dump(), "application/json");
  });
  server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    if (tz::shell::is_page_document(req.path)) app->page_document_requested();
    serve_page_file(req, res);
  });

  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "the test host could not bind a port on 127.0.0.1\n";
    return 1;
  }
  own_origin = "http://127.0.0.1:" + std::to_string(port);
  std::cout << own_origin << std::endl;
  start_injected_faults();
  wait_for_end(server, *app, signals);
  server.listen_after_bind();
  // Services finish their queued work before the process ends.
  app.reset();
  return 0;
}
