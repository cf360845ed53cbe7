/*
 * Checks that a page's image file input opens the program's own GTK chooser, titled and filtered
 * in the page's language and starting in the home folder. A timeout callback waits for the
 * chooser, records what it shows, selects a prepared file and accepts it. The page then writes the
 * picked file's name into its title, which the test waits for.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "page_window.h"
#include "shell/glib_owner.h"
#include "shell/gtk/file_chooser.h"
#include "shell/gtk/gtk_dialogs.h"

namespace tz::testing {
namespace {

// Runs every pending event without blocking, then checks; a last check after the deadline still
// counts a condition met during the final pass.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    g_usleep(10'000);
  }
  return done();
}

// What the chooser showed; the picture is picked in it as a user does.
struct Chooser {
  // pick is the full path to select; seen becomes true once title, filter and folder have been
  // recorded, so they are taken only once.
  std::string pick;
  bool seen = false;
  std::string title;
  std::string filter;
  std::string folder;
};

// Takes the last mapped file chooser among the toplevels; only the list is freed, not the windows
// in it.
GtkFileChooserDialog* shown_chooser() {
  shell::GlibOwned<GList, g_list_free> windows(gtk_window_list_toplevels());
  GtkFileChooserDialog* found = nullptr;
  for (GList* item = windows.get(); item != nullptr; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
      found = GTK_FILE_CHOOSER_DIALOG(item->data);
    }
  }
  return found;
}

// Picks the picture once the chooser is shown and has found it in its folder, then accepts.
gboolean pick_when_shown(gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  GtkFileChooserDialog* dialog = shown_chooser();
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  auto* files = GTK_FILE_CHOOSER(dialog);
  if (!chooser->seen) {
    // A chooser on "Recent" has no folder; one that starts in a folder tells it once it has opened it.
    shell::GlibString folder(gtk_file_chooser_get_current_folder(files));
    if (!folder) return G_SOURCE_CONTINUE;
    chooser->seen = true;
    chooser->folder = folder.get();
    chooser->title = gtk_window_get_title(GTK_WINDOW(dialog));
    GtkFileFilter* filter = gtk_file_chooser_get_filter(files);
    // A filter without a name is recorded as empty.
    chooser->filter =
        filter != nullptr && gtk_file_filter_get_name(filter) != nullptr ? gtk_file_filter_get_name(filter) : "";
  }
  // The selection may not take effect at once, so the dialog is accepted only when its filename is
  // the picture; otherwise GLib calls this again 50 ms later.
  gtk_file_chooser_select_filename(files, chooser->pick.c_str());
  shell::GlibString selected(gtk_file_chooser_get_filename(files));
  if (!selected || chooser->pick != selected.get()) return G_SOURCE_CONTINUE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return G_SOURCE_REMOVE;
}

// The title becomes 'ready' once the page has run its script, and 'picked <name>' after a file was
// chosen.
std::string page_in(const char* language) {
  return std::string("<!doctype html><html lang=\"") + language + R"page("><body>
<input type="file" accept="image/png,image/jpeg,image/webp"
  onchange="document.title = 'picked ' + this.files[0].name">
<script>document.title = 'ready';</script>)page";
}

using FileChooser = WindowTest;

TEST_F(FileChooser, AnImageInputOpensTheProgramsImageChooserInThePagesLanguage) {
  const struct {
    const char* language;
    const char* title;
    const char* filter;
  } cases[] = {
      {"de", "Bild auswählen", "Bilder (png, jpg, webp)"},
      {"en", "Choose an image", "Images (png, jpg, webp)"},
  };
  const std::string home = g_get_home_dir();
  const std::string picture = home + "/cover.png";
  // The chooser only lists the file, so its content need not be a picture.
  std::ofstream(picture) << "not decoded by the chooser";
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.language);
    const std::string html = page_in(expected.language);
    show_page(html.c_str(), 800, 600);
    shell::GtkDialogs dialogs;
    dialogs.set_parent(GTK_WINDOW(window_));
    shell::use_own_file_chooser(view_, dialogs);
    auto title = [&] {
      const char* text = webkit_web_view_get_title(view_);
      return std::string(text != nullptr ? text : "");
    };
    ASSERT_TRUE(pump_until([&] { return title() == "ready"; }, std::chrono::seconds(60)));

    Chooser chooser{picture};
    // The source's ID is kept because a callback that never accepted is still scheduled after the
    // wait, while one that accepted has already removed itself.
    const guint source = g_timeout_add(50, pick_when_shown, &chooser);
    webkit_web_view_evaluate_javascript(view_, "document.querySelector('input').click()", -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    EXPECT_TRUE(pump_until([&] { return title() == "picked cover.png"; }, std::chrono::seconds(60))) << title();
    if (title() != "picked cover.png") g_source_remove(source);
    EXPECT_EQ(chooser.title, expected.title);
    EXPECT_EQ(chooser.filter, expected.filter);
    EXPECT_EQ(chooser.folder, home);
    // Destroyed here and set to null so that the next case shows a new window and TearDown does
    // not destroy this one again.
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

}  // namespace
}  // namespace tz::testing
