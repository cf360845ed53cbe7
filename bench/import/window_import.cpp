// Imports a CSV file of basic cards into ten new decks through the page's import dialog from the
// first-run screen, in the program's own window (run_main_window with the embedded page), and prints
// the time from the click on the import button to the success message per card, as a ratio to the
// native note command (`create_single_card_note` through the dispatcher, the first row of
// bench-note-commands) in the same call. Median of three runs; exit code 1 above the target.
// Run under xvfb-run.
//
// Each run is a child process of its own with empty user folders, since GLib reads the user folders
// once per process. The open-file dialog is the test host's scripted one, answering with the CSV
// path; everything else is the program's.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/gtk/gtk_dialogs.h"
#include "shell/gtk/gtk_theme.h"
#include "shell/gtk/main_window.h"
#include "shell/services/desktop_opener.h"
#include "shell/services/scripted_dialogs.h"
#include "shell/services/window_service.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 3;
constexpr double kTargetRatio = 3.0;
constexpr const char* kChildFlag = "--import-in-window";
constexpr const char* kResultPrefix = "import-ms ";

// Clicks through the page as a user would and resolves with the milliseconds from the click on the
// import button to the success message. Elements are found by their visible English texts.
constexpr const char* kDriver = R"(
const waitFor = (find, timeoutMs, what) => new Promise((resolve, reject) => {
  let observer = null;
  const timer = setTimeout(() => { observer?.disconnect(); reject(new Error(`no ${what}`)); }, timeoutMs);
  const check = () => {
    const found = find();
    if (!found) return false;
    observer?.disconnect();
    clearTimeout(timer);
    resolve(found);
    return true;
  };
  if (check()) return;
  observer = new MutationObserver(check);
  observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
});
const button = (root, name) => () =>
  [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === name && !b.disabled);
(await waitFor(button(document, 'Import data'), 60000, 'first-run import button')).click();
const dialog = await waitFor(() => document.querySelector('[data-testid=import-export-dialog]'), 10000, 'dialog');
(await waitFor(button(dialog, 'Choose file'), 10000, 'Choose file')).click();
const importButton = await waitFor(button(dialog, `Import ${count} cards`), 60000, 'import button');
const started = performance.now();
importButton.click();
const success = `${count} cards imported · 10 new decks`;
await waitFor(() => dialog.querySelector('[data-testid=import-export-success]')?.textContent.includes(success),
  30 * 60 * 1000, 'success message');
return performance.now() - started;
)";

struct Child {
  int rows;
  WebKitWebView* view = nullptr;
  double milliseconds = -1;
};

void on_driver_done(GObject* view, GAsyncResult* result, gpointer data) {
  auto* child = static_cast<Child*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::fprintf(stderr, "the page's import did not finish: %s\n", error->message);
    g_error_free(error);
  } else {
    child->milliseconds = jsc_value_to_double(value);
    g_object_unref(value);
  }
  g_application_quit(g_application_get_default());
}

void drive(Child* child) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "count", "i", child->rows);
  webkit_web_view_call_async_javascript_function(child->view, kDriver, -1, g_variant_dict_end(&arguments), nullptr,
                                                 nullptr, nullptr, on_driver_done, child);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  drive(static_cast<Child*>(data));
}

WebKitWebView* find_view() {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* view = nullptr;
  for (GList* item = windows; item != nullptr && view == nullptr; item = item->next) {
    GtkWidget* content = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
    if (content != nullptr && WEBKIT_IS_WEB_VIEW(content)) view = WEBKIT_WEB_VIEW(content);
  }
  g_list_free(windows);
  return view;
}

// The window is built inside run_main_window, so the view is looked for once the loop runs.
gboolean attach_to_window(gpointer data) {
  auto* child = static_cast<Child*>(data);
  child->view = find_view();
  if (child->view == nullptr) return G_SOURCE_CONTINUE;
  g_signal_connect(child->view, "load-changed", G_CALLBACK(on_load_changed), child);
  if (!webkit_web_view_is_loading(child->view)) on_load_changed(child->view, WEBKIT_LOAD_FINISHED, child);
  return G_SOURCE_REMOVE;
}

// One import in the program's window, set up as src/run.cpp does apart from the scripted dialogs.
int import_in_window(int rows, const std::string& csv) {
  tz::shell::ScriptedDialogs dialogs;
  dialogs.enqueue({{"open", tz::Json::array({csv})}});
  tz::shell::DesktopOpener opener;
  tz::shell::GtkThemePreference theme;
  // run_main_window only parents these to its window; the page's dialogs are the scripted ones.
  tz::shell::GtkDialogs window_dialogs;
  tz::shell::ShellApplication app(tz::shell::build_application_context(), dialogs, opener);
  app.router().register_service("window", std::make_unique<tz::shell::WindowService>(theme));
  Child child{rows};
  g_timeout_add(20, attach_to_window, &child);
  tz::shell::run_main_window(app, window_dialogs);
  if (child.milliseconds < 0) return 1;
  std::printf("%s%.3f\n", kResultPrefix, child.milliseconds);
  return 0;
}

std::string csv(int rows) {
  std::string text = "deck;front;back\r\n";
  for (int i = 0; i < rows; ++i) {
    text +=
        "Deck " + std::to_string(i % 10) + ";Frage " + std::to_string(i) + "?;Antwort " + std::to_string(i) + "\r\n";
  }
  return text;
}

// The value after `prefix` on the first line of `output` that starts with it, or -1.
double field_after(const std::string& output, const std::string& prefix) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) return std::strtod(line.c_str() + prefix.size(), nullptr);
  }
  return -1;
}

std::string run_for_output(const std::vector<std::string>& command, char** environment) {
  std::vector<char*> argv;
  for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  gchar* output = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), environment, G_SPAWN_DEFAULT, nullptr, nullptr, &output, nullptr, &status,
                    &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error->message);
    std::exit(1);
  }
  std::string text = output;
  g_free(output);
  return text;
}

// Microseconds per call, as bench-note-commands measures it (its fastest round).
double native_command_micros() {
  std::string output = run_for_output({TZ_NOTE_COMMANDS_BENCH}, nullptr);
  std::istringstream line(output.substr(output.find("create_single_card_note")));
  std::string name;
  double micros = -1;
  line >> name >> micros;
  return micros;
}

// Empty user folders under a new temporary folder.
char** fresh_environment(const fs::path& root) {
  char** environment = g_get_environ();
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_CONFIG_HOME", "config"},
                                                         {"XDG_DATA_HOME", "data"},
                                                         {"XDG_CACHE_HOME", "cache"},
                                                         {"XDG_STATE_HOME", "state"}};
  for (const auto& [name, folder] : folders) {
    fs::create_directories(root / folder);
    environment = g_environ_setenv(environment, name, (root / folder).c_str(), TRUE);
  }
  // WebKit tells the page en-US for the C locale, so the page shows the texts the driver looks for.
  environment = g_environ_setenv(environment, "LC_ALL", "C", TRUE);
  return environment;
}

double import_milliseconds(const std::string& self, int rows) {
  char pattern[] = "/tmp/tavori-window-import-XXXXXX";
  fs::path root = mkdtemp(pattern);
  char** environment = fresh_environment(root);
  fs::path file = root / "home" / "cards.csv";
  std::ofstream(file, std::ios::binary) << csv(rows);
  std::string output = run_for_output({self, kChildFlag, std::to_string(rows), file.string()}, environment);
  g_strfreev(environment);
  fs::remove_all(root);
  double milliseconds = field_after(output, kResultPrefix);
  if (milliseconds < 0) {
    std::fprintf(stderr, "the import in the window failed\n");
    std::exit(1);
  }
  return milliseconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == kChildFlag) return import_in_window(std::atoi(argv[2]), argv[3]);
  int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (rows <= 0) {
    std::fprintf(stderr, "usage: %s [rows]\n", argv[0]);
    return 2;
  }
  std::string self = fs::read_symlink("/proc/self/exe");
  double native_ms = native_command_micros() / 1000;
  std::vector<double> per_card;
  for (int run = 0; run < kRuns; ++run) {
    per_card.push_back(import_milliseconds(self, rows) / rows);
    std::printf("run %d: %.3f ms per card\n", run + 1, per_card.back());
  }
  std::sort(per_card.begin(), per_card.end());
  double median = per_card[kRuns / 2];
  double ratio = median / native_ms;
  std::printf(
      "%d cards in the window: %.2f ms per card (median of %d), native command %.2f ms, ratio %.2f (target <= "
      "%.0f)\n",
      rows, median, kRuns, native_ms, ratio, kTargetRatio);
  return ratio <= kTargetRatio ? 0 : 1;
}
