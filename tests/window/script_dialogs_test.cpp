/*
 * Drives a page that raises two confirms, an alert and two prompts, and answers each shown GTK
 * message dialog from a table as a user would. For each dialog the loop records its title, its
 * text, whether it belongs to the test window and whether it has an entry. The loop stops once the
 * page writes its answers as a JSON array into its title, or after 90 seconds.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "page_window.h"
#include "shell/glib_owner.h"

namespace tz::testing {
namespace {

// response is the dialog response to give; typed, when set, replaces the prompt's text before
// that.
struct Answer {
  int response;
  const char* typed = nullptr;
};

struct Seen {
  std::string title;
  std::string message;
  bool transient_for_window;
  bool has_entry;
};

// The last visible message dialog among the toplevels, or null when none is shown.
GtkMessageDialog* shown_message_dialog() {
  shell::GlibOwned<GList, g_list_free> windows(gtk_window_list_toplevels());
  GtkMessageDialog* found = nullptr;
  for (GList* item = windows.get(); item != nullptr; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_MESSAGE_DIALOG(item->data);
    }
  }
  return found;
}

// A prompt's entry sits in the message area; confirms and alerts have none, which gives null.
GtkEntry* entry_of(GtkMessageDialog* dialog) {
  shell::GlibOwned<GList, g_list_free> children(
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog))));
  GtkEntry* entry = nullptr;
  for (GList* item = children.get(); item != nullptr; item = item->next) {
    if (GTK_IS_ENTRY(item->data)) entry = GTK_ENTRY(item->data);
  }
  return entry;
}

// The page asks, in order: two confirms, an alert and two prompts, then writes the answers it got
// into its title.
constexpr const char* kPage = R"(<!doctype html><script>
setTimeout(() => {
  const answers = [confirm('Delete this learning item?'), confirm('Delete this learning item?')];
  alert('Done.');
  answers.push(prompt('Name?', 'old name'), prompt('Name?', 'old name'));
  document.title = JSON.stringify(answers);
}, 0);
</script>)";

using ScriptDialogs = WindowTest;

TEST_F(ScriptDialogs, AreTheWindowsOwnDialogsWithTheProgramsNameAndGiveThePageItsAnswers) {
  show_page(kPage);

  // Traced: OK and Cancel give the confirms true and false, the alert's answer is not kept, and
  // the prompts give "new name" and null, hence the array checked at the end.
  const std::vector<Answer> answers{{GTK_RESPONSE_OK},
                                    {GTK_RESPONSE_CANCEL},
                                    {GTK_RESPONSE_OK},
                                    {GTK_RESPONSE_OK, "new name"},
                                    {GTK_RESPONSE_CANCEL}};
  std::vector<Seen> seen;
  std::string result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (result.empty() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    // The size check keeps answers[seen.size() - 1] in range even if a further dialog showed up.
    if (GtkMessageDialog* dialog = shown_message_dialog(); dialog != nullptr && seen.size() < answers.size()) {
      gchar* raw_text = nullptr;
      g_object_get(dialog, "text", &raw_text, nullptr);
      shell::GlibString text(raw_text);
      GtkEntry* entry = entry_of(dialog);
      seen.push_back({gtk_window_get_title(GTK_WINDOW(dialog)) ? gtk_window_get_title(GTK_WINDOW(dialog)) : "",
                      text ? text.get() : "", gtk_window_get_transient_for(GTK_WINDOW(dialog)) == GTK_WINDOW(window_),
                      entry != nullptr});
      const Answer& answer = answers[seen.size() - 1];
      if (entry != nullptr) {
        // Each prompt starts with the default text the page passed.
        EXPECT_STREQ(gtk_entry_get_text(entry), "old name");
        if (answer.typed != nullptr) gtk_entry_set_text(entry, answer.typed);
      }
      gtk_dialog_response(GTK_DIALOG(dialog), answer.response);
    }
    const char* title = webkit_web_view_get_title(view_);
    // Only the finished page sets a title that starts with '['.
    if (title != nullptr && title[0] == '[') result = title;
    // Sleeps only while no dialog is waiting, so a shown dialog is answered on the next pass.
    if (shown_message_dialog() == nullptr) g_usleep(10'000);
  }

  EXPECT_EQ(result, R"([true,false,"new name",null])");
  ASSERT_EQ(seen.size(), answers.size());
  const char* messages[] = {"Delete this learning item?", "Delete this learning item?", "Done.", "Name?", "Name?"};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].title, "TAVORI Zirer") << i;
    EXPECT_EQ(seen[i].message, messages[i]) << i;
    EXPECT_TRUE(seen[i].transient_for_window) << i;
    // Only dialogs 3 and 4, the prompts, have an entry.
    EXPECT_EQ(seen[i].has_entry, i >= 3) << i;
  }
}

}  // namespace
}  // namespace tz::testing
