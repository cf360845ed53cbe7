/*
 * Opens the application window with a WebKit view and serves the page over the custom scheme.
 * `WindowState` lives on `run_main_window`'s stack while the loop runs, and it is passed as a raw
 * pointer both to the activate handler and to every scheme request. `on_scheme_request` sends IPC
 * POSTs to the app's router, whose answers come back through `main_loop_responder` on the main
 * loop. It answers the test-only routes when scripted dialogs exist, and serves every other path
 * as an asset. `on_activate` sets the dialog parent before anything else. It then builds the
 * context and the view, configures the view, installs the input-order, policy and dialog handlers,
 * and only then loads `index.html` and shows the window.
 */
#include "shell/gtk/main_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/assets/asset_server.h"
#include "shell/glib_owner.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/file_chooser.h"
#include "shell/gtk/gl_renderer.h"
#include "shell/gtk/gtk_dialogs.h"
#include "shell/gtk/input_order.h"
#include "shell/gtk/script_dialogs.h"
#include "shell/gtk/tooltips.h"
#include "shell/gtk/window_background.h"
#include "shell/navigation.h"
#include "shell/services/scripted_dialogs.h"

namespace tz::shell {
namespace {

constexpr const char* kScheme = "tavori";
// Only POST requests whose path begins with this prefix are IPC calls. Other methods on such a
// path fall through to asset lookup.
constexpr std::string_view kIpcPrefix = "/__ipc/";
// Both test routes are answered only when `scripted` is set; otherwise these paths are looked up
// as assets like any other.
constexpr std::string_view kDialogScriptPath = "/__test/dialogs";
constexpr std::string_view kTooltipPath = "/__test/tooltip";

// No copy is made: the scheme handler and the activate signal both keep this pointer, so it must
// outlive the loop, as the stack frame of `run_main_window` does.
struct WindowState {
  ShellApplication* app;
  GtkDialogs* dialogs;
  // Only when started for tests: the dialogs' answers, scripted by the test through the page.
  ScriptedDialogs* scripted;
};

// Copies the body into `GBytes` behind a memory stream, then answers with the given status and
// type. The local references held by `GlibBytes` and `ObjectRef` are dropped on return.
void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type, std::string body) {
  GlibBytes bytes(g_bytes_new(body.data(), body.size()));
  ObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  ObjectRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Stops reading once the body is refused (too large, or over the host-wide budget).
IpcBody read_body(WebKitURISchemeRequest* request, bool binary) {
  IpcBody body(binary);
  ObjectRef<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  // The body is read in 64 KiB chunks, and a request without a body stream yields an empty body.
  char buffer[1 << 16];
  gssize n = 0;
  // `refused()` is checked before each read, so nothing more is read once an append has been
  // refused. End of stream (0) and a read error (-1) both end the loop with what was gathered so
  // far.
  while (!body.refused() && (n = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    body.append({buffer, static_cast<std::size_t>(n)});
  }
  return body;
}

// Answers arrive on any thread; WebKit must be finished on the main loop. The responder answers
// exactly once, and that answer takes over the reference held for it.
Responder main_loop_responder(WebKitURISchemeRequest* request) {
  // This reference outlives the scheme handler's return, because the answer may come much later
  // from another thread. The `ObjectRef` built inside the lambda adopts it without adding another.
  g_object_ref(request);
  return Responder([request](IpcResponse response) {
    struct Pending {
      ObjectRef<WebKitURISchemeRequest> request;
      IpcResponse response;
    };
    // Request and response are bundled on the heap because `g_main_context_invoke` passes a single
    // pointer. `release()` hands ownership to the callback.
    auto pending = std::make_unique<Pending>(Pending{ObjectRef<WebKitURISchemeRequest>(request), std::move(response)});
    // A null context means the default main context. Called from the thread that owns it, the
    // callback runs at once; from any other thread it is queued to the main loop.
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
          // Retaking ownership here deletes `Pending` after `finish`, which releases the request's
          // reference.
          std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
          finish(pending->request.get(), pending->response.status, pending->response.content_type,
                 std::move(pending->response.body));
          return G_SOURCE_REMOVE;
        },
        pending.release());
  });
}

void handle_ipc(ShellApplication& app, WebKitURISchemeRequest* request, std::string_view path) {
  IpcRequest ipc;
  // The name is the rest of the path, percent-decoded; for example, `/__ipc/open%20file` gives
  // "open file".
  ipc.name = percent_decode(path.substr(kIpcPrefix.size()));
  // The responder takes its reference before acceptance is decided, so even a refused request
  // holds a way to answer.
  ipc.responder = main_loop_responder(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  // Headers may be null, which is treated as having no header arguments.
  const char* header_args = headers ? soup_message_headers_get_one(headers, "X-Ipc-Args") : nullptr;
  // A header with arguments marks the body as a binary payload, and the body is read accordingly.
  // Only a request that `accept_ipc_request` admits reaches the router.
  if (accept_ipc_request(ipc, header_args, read_body(request, header_args != nullptr))) {
    app.router().handle(std::move(ipc));
  }
}

// Reads every chunk with no refusal check. It serves only the test route for dialog scripts.
std::string read_whole_body(WebKitURISchemeRequest* request) {
  std::string body;
  ObjectRef<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  char buffer[1 << 16];
  gssize n = 0;
  while ((n = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    body.append(buffer, static_cast<std::size_t>(n));
  }
  return body;
}

// POST queues answers, GET lists the calls seen, as the test host's route of the same name does.
void handle_dialog_script(ScriptedDialogs& scripted, WebKitURISchemeRequest* request, bool post) {
  // Any method but POST counts as a GET here and lists the recorded calls as JSON.
  if (!post) return finish(request, 200, "application/json", scripted.calls().dump());
  // A body that `apply_script` rejects is answered with 400 and a plain-text reason, and nothing
  // is queued.
  if (!scripted.apply_script(read_whole_body(request))) return finish(request, 400, "text/plain", "not JSON");
  finish(request, 200, "application/json", "null");
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request without a method counts as not POST.
  const bool post = method != nullptr && std::string_view(method) == "POST";
  if (post && path.starts_with(kIpcPrefix)) {
    handle_ipc(*state->app, request, path);
    return;
  }
  if (state->scripted != nullptr && path == kDialogScriptPath) {
    handle_dialog_script(*state->scripted, request, post);
    return;
  }
  if (state->scripted != nullptr && path == kTooltipPath) {
    finish(request, 200, "application/json", Json{{"shown", tooltip_shown()}}.dump());
    return;
  }
  // Any path not matched above is treated as an asset. `serve_asset` reports paths it cannot serve
  // by throwing, and every exception becomes a not-found error for WebKit rather than a response.
  try {
    // The application hears of the page document before serving, even if serving then fails.
    if (is_page_document(path)) state->app->page_document_requested();
    AssetResponse asset = serve_asset(path);
    finish(request, 200, asset.mime_type, std::move(asset.body));
  } catch (const std::exception& error) {
    GlibError gerror(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, error.what()));
    webkit_uri_scheme_request_finish_error(request, gerror.get());
  }
}

// The main view stays on the app origin; web and mail links go to the system's default handler.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  // Response decisions keep WebKit's default handling by returning FALSE.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only in-view navigation to an app URI proceeds. A request for a new window is always ignored,
  // even for an app URI.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  // Navigation started by script without a user gesture is dropped without opening anything.
  if (opens_externally(uri) && webkit_navigation_action_is_user_gesture(action)) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // The toplevel parents the handler only when it is a window. With a null error pointer, a
    // failure to open is not reported.
    gtk_show_uri_on_window(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr, std::string(uri).c_str(),
                           GDK_CURRENT_TIME, nullptr);
  }
  return TRUE;
}

// Every change is painted on the CPU there, where blurred shadows, gradients and blur behind a
// panel cost most of each frame: the page draws their flat equivalents under this mark.
void mark_page_painted_on_cpu(WebKitWebView* view) {
  // The script runs in the top frame only, at document start, so the mark is set before the page's
  // styles first apply. The `unique_ptr` drops this function's reference after the script is
  // added.
  std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
      webkit_user_script_new("document.documentElement.dataset.renderer = 'software';",
                             WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                             nullptr),
      webkit_user_script_unref);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script.get());
}

ObjectRef<WebKitWebContext> make_web_context(const AppFolders& folders, WindowState* state) {
  // Website data and cache live in a `webview` subfolder of the app's folders, for example
  // `<local_data>/webview`.
  std::string data = folders.local_data + "/webview";
  std::string cache = folders.cache + "/webview";
  ObjectRef<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  ObjectRef<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(manager.get()));
  // `state` is given with no destroy notify, so the context never frees it.
  webkit_web_context_register_uri_scheme(context.get(), kScheme, on_scheme_request, state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  return context;
}

void on_activate(GtkApplication* application, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), std::string(kProductName).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  // The parent is set before any view exists, so native dialogs opened later attach to this
  // window.
  state->dialogs->set_parent(GTK_WINDOW(window));

  ObjectRef<GtkCssProvider> css(gtk_css_provider_new());
  // The window paints the same colour as the view's background, so nothing else shows before the
  // page's first frame.
  const std::string window_css = "window { background-color: " + std::string(kWindowBackground) + "; }";
  gtk_css_provider_load_from_data(css.get(), window_css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  ObjectRef<WebKitWebContext> context = make_web_context(state->app->folders(), state);
  // A view only the driver of a test may control; it must be made so.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "is-controlled-by-automation", state->scripted != nullptr, nullptr));
  if (state->scripted != nullptr) allow_automation(context.get(), WEBKIT_WEB_VIEW(view));
  // On a CPU rasteriser the web process compiles its compositing shaders before the first frame,
  // which took seconds; there WebKit paints without GPU compositing. A real GPU keeps WebKit's default.
  if (display_renders_in_software(gtk_widget_get_display(window))) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    mark_page_painted_on_cpu(WEBKIT_WEB_VIEW(view));
  }
  // Installed before the page loads, so its counting script is in place from the first document.
  keep_input_in_order(WEBKIT_WEB_VIEW(view));
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &kWindowBackgroundRgba);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  use_own_script_dialogs(WEBKIT_WEB_VIEW(view), state->scripted);
  // The cast gives both branches the common type `DialogBackend&`, so the test's scripted dialogs
  // or the native ones answer the file chooser.
  use_own_file_chooser(WEBKIT_WEB_VIEW(view),
                       state->scripted != nullptr ? static_cast<DialogBackend&>(*state->scripted) : *state->dialogs);

  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_window_maximize(GTK_WINDOW(window));
  // Loading starts before the window is shown, and the view paints the background colour until the
  // page's first frame.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), (std::string(kAppOrigin) + "/index.html").c_str());
  gtk_widget_show_all(window);
}

}  // namespace

int run_main_window(ShellApplication& app, GtkDialogs& dialogs, ScriptedDialogs* scripted) {
  WindowState state{&app, &dialogs, scripted};
  // `NON_UNIQUE` lets each launch run its own instance instead of handing activation to one
  // already running.
  ObjectRef<GtkApplication> application(gtk_application_new(kAppIdentifier.data(), G_APPLICATION_NON_UNIQUE));
  g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &state);
  // Blocks until the loop ends, which keeps `state` valid for every handler. No arguments reach
  // `GApplication`.
  return g_application_run(G_APPLICATION(application.get()), 0, nullptr);
}

}  // namespace tz::shell
