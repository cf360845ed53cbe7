/*
 * Implements the dialog backend with GTK native file choosers and modal message dialogs. Each
 * method wraps its work in a closure that on_main_thread runs on the default main context while
 * the caller blocks for the result, so GTK is touched only there. When the caller already owns
 * that context, g_main_context_invoke runs the closure at once. Tooltips in the parent window are
 * hidden before each dialog runs.
 */
#include "shell/gtk/gtk_dialogs.h"

#include <functional>
#include <future>

#include "shell/glib_owner.h"
#include "shell/gtk/tooltips.h"
#include "shell/services/dialog_start_folder.h"

namespace tz::shell {
namespace {

// Runs `work` on the main loop and waits for it.
template <class T>
T on_main_thread(std::function<T()> work) {
  struct Call {
    std::function<T()> work;
    std::promise<T> result;
  } call{std::move(work), {}};
  auto future = call.result.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        call->result.set_value(call->work());
        return G_SOURCE_REMOVE;
      },
      &call);
  return future.get();
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      // Each extension becomes a glob such as "*.png".
      gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

void free_file_names(GSList* names) { g_slist_free_full(names, g_free); }

std::vector<std::string> chosen_files(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  // The list and each string in it are freed together when the owner drops.
  GlibOwned<GSList, free_file_names> files(gtk_file_chooser_get_filenames(chooser));
  for (GSList* item = files.get(); item != nullptr; item = item->next) {
    paths.emplace_back(static_cast<char*>(item->data));
  }
  return paths;
}

}  // namespace

std::vector<std::string> GtkDialogs::open(const OpenDialogOptions& options) {
  return on_main_thread<std::vector<std::string>>([&] {
    auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    ObjectRef<GtkFileChooserNative> dialog(
        gtk_file_chooser_native_new(options.title.c_str(), parent_, action, nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(dialog.get());
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    if (options.default_path) gtk_file_chooser_set_current_folder(chooser, options.default_path->c_str());
    add_filters(chooser, options.filters);
    std::vector<std::string> paths;
    hide_tooltips_in_window(parent_);
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT) paths = chosen_files(chooser);
    return paths;
  });
}

std::optional<std::string> GtkDialogs::save(const SaveDialogOptions& options) {
  return on_main_thread<std::optional<std::string>>([&]() -> std::optional<std::string> {
    ObjectRef<GtkFileChooserNative> dialog(
        gtk_file_chooser_native_new(options.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(dialog.get());
    // GTK asks before an existing file is replaced.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (options.default_path) {
      std::string path = *options.default_path;
      // A default containing a slash is taken as a full path; a bare name is placed in the start
      // folder that save_dialog_start_folder picks from the Documents and home folders.
      if (path.find('/') != std::string::npos) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
      } else {
        auto folder = save_dialog_start_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir());
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        gtk_file_chooser_set_current_name(chooser, path.c_str());
      }
    }
    add_filters(chooser, options.filters);
    std::optional<std::string> picked;
    hide_tooltips_in_window(parent_);
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT) {
      auto paths = chosen_files(chooser);
      // Only the first chosen file is returned; an accepted dialog with no file still yields none.
      if (!paths.empty()) picked = paths.front();
    }
    return picked;
  });
}

bool GtkDialogs::message(const MessageDialogOptions& options) {
  return on_main_thread<bool>([&] {
    // Any kind other than "error" or "warning" shows an info dialog.
    GtkMessageType type = options.kind == "error"     ? GTK_MESSAGE_ERROR
                          : options.kind == "warning" ? GTK_MESSAGE_WARNING
                                                      : GTK_MESSAGE_INFO;
    GtkButtonsType buttons = options.with_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK;
    GlibOwned<GtkWidget, gtk_widget_destroy> dialog(
        gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, type, buttons, "%s", options.message.c_str()));
    if (!options.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog.get()), options.title.c_str());
    hide_tooltips_in_window(parent_);
    // Cancel or closing the dialog gives false; only OK gives true, and the owner destroys the
    // dialog afterwards.
    return gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_OK;
  });
}

}  // namespace tz::shell
