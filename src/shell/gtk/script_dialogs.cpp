#include "shell/gtk/script_dialogs.h"

#include <gtk/gtk.h>

#include <string>

#include "shell/app_folders.h"
#include "shell/glib_owner.h"
#include "shell/gtk/tooltips.h"

namespace tz::shell {
namespace {

// Lives as long as the dialog's response handler, which goes with the dialog.
struct OpenDialog {
  GlibOwned<WebKitScriptDialog, webkit_script_dialog_unref> script;
  GtkWidget* entry;
};

void drop_open_dialog(gpointer data, GClosure*) { delete static_cast<OpenDialog*>(data); }

void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* open = static_cast<OpenDialog*>(data);
  WebKitScriptDialog* script = open->script.get();
  const bool ok = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(script)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(script, ok);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Left unset, the prompt answers null, as a cancelled prompt does.
      if (ok) webkit_script_dialog_prompt_set_text(script, gtk_entry_get_text(GTK_ENTRY(open->entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  webkit_script_dialog_close(script);
  // Drops `open` with the handler.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
  const bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, alert ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
      webkit_script_dialog_get_message(script));
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kProductName).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  auto* open = new OpenDialog{
      GlibOwned<WebKitScriptDialog, webkit_script_dialog_unref>(webkit_script_dialog_ref(script)), nullptr};
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(open->entry), webkit_script_dialog_prompt_get_default_text(script));
    gtk_entry_set_activates_default(GTK_ENTRY(open->entry), TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_container_add(GTK_CONTAINER(area), open->entry);
    gtk_widget_show(open->entry);
  }
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), open, drop_open_dialog, GConnectFlags{});
  hide_tooltips_in(GTK_WIDGET(view));
  gtk_widget_show(dialog);
  return TRUE;
}

}  // namespace

void use_own_script_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace tz::shell
