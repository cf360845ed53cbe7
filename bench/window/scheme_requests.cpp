// Page requests in a WebKitGTK window over the custom "tavori" scheme, as the program's window takes
// them: the page POSTs to /__ipc/ and the scheme handler answers at once, either on the main loop or
// after the same hand-off as the program's commands (a task on the executor, the answer brought back
// to the main loop). Prints milliseconds per request, one at a time and four in flight, and exits.
// Run under xvfb-run.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/json.h"
#include "ipc/executor.h"

namespace {

// For each path the page measures the mean milliseconds per request. It makes 400 POSTs spread
// over 1 or 4 lanes, and each lane awaits its own requests one after another, so with 4 lanes each
// lane sends 100. The first one-lane pass for each path only warms up and is discarded. The rows
// are then POSTed to /result.
constexpr const char* kPage = R"(<!doctype html><html><body><script>
(async () => {
  const count = 400;
  const body = JSON.stringify({ paths: ['a', 'b'] });
  const one = async (path) =>
    (await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body })).text();
  const perRequest = async (path, lanes) => {
    const started = performance.now();
    await Promise.all(Array.from({ length: lanes }, async () => {
      for (let i = 0; i < count / lanes; i += 1) await one(path);
    }));
    return (performance.now() - started) / count;
  };
  const rows = [];
  for (const [label, path] of [['answered on the main loop', '/__ipc/main'], ['answered after the executor hand-off', '/__ipc/executor']]) {
    await perRequest(path, 1);
    rows.push([label, await perRequest(path, 1), await perRequest(path, 4)]);
  }
  await fetch('/result', { method: 'POST', body: JSON.stringify(rows) });
})();
</script></body></html>)";

// Shared with the scheme handler through its user data pointer; it lives on main's stack for the
// whole run.
struct Bench {
  tz::Executor executor;
  GtkApplication* application = nullptr;
};

// g_bytes_new copies the body, so a temporary string may be passed. The local references are
// released once the request holds the response.
void finish(WebKitURISchemeRequest* request, std::string_view body, const char* content_type) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_content_type(response, content_type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Reads the POST body to its end in 4 KiB chunks and then releases the stream; a request with no
// body gives an empty string.
std::string read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  std::string body;
  if (stream == nullptr) return body;
  char buffer[4096];
  gssize n = 0;
  while ((n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0) body.append(buffer, n);
  g_object_unref(stream);
  return body;
}

// The page's rows: [label, one at a time, four in flight].
void print_result(const std::string& json) {
  // Expects a JSON array of [text, number, number] rows, as the page sends them.
  std::printf("%-44s %13s %12s\n", "ms per page request over the app scheme", "one at a time", "4 in flight");
  for (const auto& row : tz::Json::parse(json)) {
    std::printf("%-44s %13.2f %12.2f\n", row[0].get<std::string>().c_str(), row[1].get<double>(), row[2].get<double>());
  }
}

// Chooses by path. /result prints the rows and quits, both /__ipc/ paths answer with the same JSON
// string, and any other path gets the page. The body is read even where it is not used, so both
// kinds of answer include that cost.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* bench = static_cast<Bench*>(data);
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path == "/result") {
    print_result(read_body(request));
    finish(request, "null", "application/json");
    // Quitting makes g_application_run in main return, after the result has been printed and
    // answered.
    g_application_quit(G_APPLICATION(bench->application));
    return;
  }
  if (path == "/__ipc/main") {
    read_body(request);
    finish(request, "\"a/b\"", "application/json");
    return;
  }
  if (path == "/__ipc/executor") {
    read_body(request);
    // An extra reference keeps the request alive after this handler returns, until the task's
    // answer has been sent.
    g_object_ref(request);
    bench->executor.spawn([request] {
      // nullptr picks the default main context, so finish and the unref run on the main loop;
      // returning G_SOURCE_REMOVE makes the callback run only once.
      g_main_context_invoke(
          nullptr,
          [](gpointer data) -> gboolean {
            auto* request = static_cast<WebKitURISchemeRequest*>(data);
            finish(request, "\"a/b\"", "application/json");
            g_object_unref(request);
            return G_SOURCE_REMOVE;
          },
          request);
    });
    return;
  }
  finish(request, kPage, "text/html");
}

void on_activate(GtkApplication* application, gpointer data) {
  GtkWidget* window = gtk_application_window_new(application);
  // An ephemeral context keeps no website data on disk, so every run starts alike.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "tavori", on_scheme_request, data, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "tavori");
  // The scheme is registered as secure and CORS-enabled before the view loads its page.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tavori");
  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_object_unref(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tavori://localhost/index.html");
  gtk_widget_show_all(window);
}

}  // namespace

int main() {
  Bench bench;
  bench.application = gtk_application_new("app.tavori.scheme-requests", G_APPLICATION_NON_UNIQUE);
  // The Bench pointer reaches on_activate and, through it, the scheme handler.
  g_signal_connect(bench.application, "activate", G_CALLBACK(on_activate), &bench);
  int status = g_application_run(G_APPLICATION(bench.application), 0, nullptr);
  g_object_unref(bench.application);
  return status;
}
