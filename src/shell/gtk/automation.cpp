#include "shell/gtk/automation.h"

#include <string>

#include "shell/app_folders.h"

namespace tz::shell {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

// The driver ends its session by closing the view; the program ends with it, as when the user closes it.
void on_close(WebKitWebView* view, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(toplevel)) gtk_widget_destroy(toplevel);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kProductName).c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  g_signal_connect(view, "close", G_CALLBACK(on_close), nullptr);
}

}  // namespace tz::shell
