/*
 * Replaces WebKit's script dialogs with GTK message dialogs parented to the view's window.
 * `on_script_dialog` builds the dialog and an `OpenDialog` that holds a reference to WebKit's
 * dialog and, for prompts, the entry. `on_response` writes the answer back, closes the script
 * dialog and destroys the GTK one, and the response handler's destroy notify then frees the
 * `OpenDialog`. In test runs a `ScriptedAnswer` polls every 50 ms until the dialog has been mapped
 * for 1.5 s. It then answers through `gtk_dialog_response`, so the same `on_response` path runs as
 * for a person.
 */
#include "shell/gtk/script_dialogs.h"

#include <gtk/gtk.h>

#include <string>

#include "shell/app_folders.h"
#include "shell/glib_owner.h"
#include "shell/gtk/tooltips.h"
#include "shell/services/scripted_dialogs.h"

namespace tz::shell {
namespace {

// Lives as long as the dialog's response handler, which goes with the dialog.
struct OpenDialog {
  GlibOwned<WebKitScriptDialog, webkit_script_dialog_unref> script;
  GtkWidget* entry;
};

void drop_open_dialog(gpointer data, GClosure*) { delete static_cast<OpenDialog*>(data); }

// Started for tests: the dialog stays open as long as a tooltip would take to come back, then takes the
// answer the test queued. What the screen showed above it meanwhile goes with the call.
struct ScriptedAnswer {
  GtkDialog* dialog;
  ScriptedDialogs* scripted;
  std::string message;
  bool tooltip_seen = false;
  gint64 mapped_since = 0;
  guint source = 0;
};

constexpr guint kTooltipSampleMs = 50;
// Three times GTK's tooltip delay.
constexpr gint64 kHeldOpenUs = 1'500'000;

// Time counts from the first tick that finds the dialog mapped, not from creation. For example, if
// it is first mapped at the third tick (about 150 ms), it is answered at about 1.65 s.
gboolean answer_when_held_open(gpointer data) {
  auto* answer = static_cast<ScriptedAnswer*>(data);
  if (!gtk_widget_get_mapped(GTK_WIDGET(answer->dialog))) return G_SOURCE_CONTINUE;
  // Once any tooltip window appears during the hold, this stays true.
  answer->tooltip_seen = answer->tooltip_seen || tooltip_shown();
  const gint64 now = g_get_monotonic_time();
  if (answer->mapped_since == 0) answer->mapped_since = now;
  if (now - answer->mapped_since < kHeldOpenUs) return G_SOURCE_CONTINUE;
  // Cleared before answering, so the destroy handler that `gtk_dialog_response` triggers does not
  // remove this running source. Returning `G_SOURCE_REMOVE` ends it instead.
  answer->source = 0;
  const bool ok = answer->scripted->confirm(answer->message, answer->tooltip_seen);
  // Destroys the dialog, and `answer` with it.
  gtk_dialog_response(answer->dialog, ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
  return G_SOURCE_REMOVE;
}

// Runs on destroy, for example when the dialog goes with its parent, so the timer never fires on a
// freed answer.
void stop_scripted_answer(GtkWidget*, gpointer data) {
  auto* answer = static_cast<ScriptedAnswer*>(data);
  if (answer->source != 0) g_source_remove(answer->source);
  answer->source = 0;
}

void drop_scripted_answer(gpointer data, GClosure*) { delete static_cast<ScriptedAnswer*>(data); }

void answer_from_script(GtkWidget* dialog, ScriptedDialogs& scripted, const char* message) {
  auto* answer = new ScriptedAnswer{GTK_DIALOG(dialog), &scripted, message};
  answer->source = g_timeout_add(kTooltipSampleMs, answer_when_held_open, answer);
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(stop_scripted_answer), answer, drop_scripted_answer,
                        GConnectFlags{});
}

void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* open = static_cast<OpenDialog*>(data);
  WebKitScriptDialog* script = open->script.get();
  // Any response but OK, including closing the dialog's window, counts as a refusal.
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
  // Closing hands the answer set above back to the page's waiting script.
  webkit_script_dialog_close(script);
  // Drops `open` with the handler.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer scripted) {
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

  // The extra reference keeps WebKit's dialog alive after this handler returns, until
  // `on_response` answers it.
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
  // Hidden before the dialog shows, so the tooltip of the control that opened it does not reappear
  // above it.
  hide_tooltips_in(GTK_WIDGET(view));
  gtk_widget_show(dialog);
  if (scripted != nullptr)
    answer_from_script(dialog, *static_cast<ScriptedDialogs*>(scripted), webkit_script_dialog_get_message(script));
  // TRUE tells WebKit the dialog is handled here, so WebKit shows none of its own.
  return TRUE;
}

}  // namespace

void use_own_script_dialogs(WebKitWebView* view, ScriptedDialogs* scripted) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), scripted);
}

}  // namespace tz::shell
