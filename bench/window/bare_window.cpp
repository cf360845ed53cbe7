// The baseline of the window start-up benchmark: a bare WebKitGTK window set up like the program's
// (maximised, the same background colour, its own website data folders, the page from a custom
// "tavori" scheme) that shows a one-line page and nothing else.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/window_background.h"

namespace {

// Built once on the first call and kept for the life of the process, so the pointer handed to each
// memory stream stays valid.
const std::string& page() {
  static const std::string text =
      "<!doctype html><html><body style=\"margin:0;background:" + std::string(tz::kWindowBackground) +
      ";color:#fff;font:24px sans-serif\"><p style=\"margin:40px\">TAVORI Zirer</p></body></html>";
  return text;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  // A length of -1 reads up to the terminating nul, and the null destroy function leaves the
  // static text alone. Every path on the scheme gets this same page.
  GInputStream* stream = g_memory_input_stream_new_from_data(page().c_str(), -1, nullptr);
  // A length of -1 sends the response with its size unknown.
  webkit_uri_scheme_request_finish(request, stream, -1, "text/html");
  g_object_unref(stream);
}

void on_activate(GtkApplication* application, gpointer) {
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  // Website data and cache go in folders of their own below the user's data and cache folders.
  const std::string data = std::string(g_get_user_data_dir()) + "/bare-window/webview";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/bare-window/webview";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // Released here because the context keeps its own reference; the same holds for the context once
  // the view has it.
  g_object_unref(manager);
  // Registered before the view is made and the page is loaded, so the first request already finds
  // the handler.
  webkit_web_context_register_uri_scheme(context, "tavori", on_scheme_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "tavori");
  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_object_unref(context);
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &tz::kWindowBackgroundRgba);
  gtk_container_add(GTK_CONTAINER(window), view);
  // The 800×600 default size only applies until the window is maximised.
  gtk_window_maximize(GTK_WINDOW(window));
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tavori://localhost/index.html");
  gtk_widget_show_all(window);
}

}  // namespace

int main() {
  // NON_UNIQUE lets several copies run at once; 0 and nullptr give the application no command-line
  // arguments.
  GtkApplication* application = gtk_application_new("app.tavori.bare-window", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);
  int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);
  return status;
}
