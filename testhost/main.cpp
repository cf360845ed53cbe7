// Loopback host for browser tests: the program's router and services behind HTTP on 127.0.0.1.
// Prints its base URL as the first line of stdout; exits on SIGTERM or when stdin closes.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <iostream>
#include <thread>

#include "scripted_dialogs.h"
#include "shell/application.h"
#include "shell/assets/asset_server.h"

namespace {

using tz::IpcRequest;
using tz::IpcResponse;
using tz::Json;

constexpr std::size_t kRequestsPerConnection = 100000;
// Chromium opens up to six connections per browser context, and a journey may run several.
constexpr std::size_t kServerThreads = 32;

void serve_ipc(tz::shell::IpcRouter& router, const httplib::Request& req, httplib::Response& res) {
  std::promise<IpcResponse> answer;
  auto future = answer.get_future();
  IpcRequest request;
  request.name = req.matches[1];
  request.responder = tz::Responder([&answer](IpcResponse response) { answer.set_value(std::move(response)); });
  std::string header = req.get_header_value("X-Ipc-Args");
  if (tz::accept_ipc_request(request, req.has_header("X-Ipc-Args") ? header.c_str() : nullptr, req.body)) {
    router.handle(std::move(request));
  }
  IpcResponse response = future.get();
  res.status = response.status;
  res.set_content(response.body, response.content_type.c_str());
}

void wait_for_end(httplib::Server& server, const sigset_t& signals) {
  std::thread([&server] {
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    server.stop();
  }).detach();
  std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  }).detach();
}

}  // namespace

int main() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  tz::testhost::ScriptedDialogs dialogs;
  auto app = std::make_unique<tz::shell::ShellApplication>(tz::shell::build_application_context(), dialogs, dialogs);
  auto& router = app->router();
  router.register_service("window", std::make_unique<tz::shell::WindowService>(dialogs));

  httplib::Server server;
  // Small requests answer at once. A connection is dropped after five silent seconds, also before its
  // first request: a busy machine can keep a client that long between connecting and writing, and one
  // second lost such requests. A stop waits that long at most for idle connections.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_timeout(5);
  // The library closes a connection after five requests by default, so every fifth page request
  // paid for a new connection. Each open connection holds one of the server's threads.
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // One byte over the largest body the page may send, so the decoder sees it and refuses it.
  server.set_payload_max_length(tz::kMaxBinaryBody + 1);
  // The server compresses text and JSON answers for any client that accepts it (brotli at its highest
  // quality); IPC answers go out as they are, with the size and timing the window's scheme gives them.
  // The request object is the server's own mutable one, handed to handlers as const.
  server.Post(R"(/__ipc/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    serve_ipc(router, req, res);
  });
  server.Post("/__test/dialogs", [&](const httplib::Request& req, httplib::Response& res) {
    Json script = Json::parse(req.body, nullptr, false);
    if (script.is_discarded()) {
      res.status = 400;
      return;
    }
    if (script.value("reset", false)) dialogs.reset();
    dialogs.enqueue(script);
    res.set_content("null", "application/json");
  });
  server.Get("/__test/dialogs", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(dialogs.calls().dump(), "application/json");
  });
  server.Get("/__test/themes", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(dialogs.themes().dump(), "application/json");
  });
  server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    auto asset = tz::shell::serve_asset(req.path);
    res.set_header("Cache-Control", "no-store");
    res.set_content(asset.body, asset.mime_type.c_str());
  });

  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "the test host could not bind a port on 127.0.0.1\n";
    return 1;
  }
  std::cout << "http://127.0.0.1:" << port << std::endl;
  wait_for_end(server, signals);
  server.listen_after_bind();
  // Services finish their queued work before the process ends.
  app.reset();
  return 0;
}
