/*
 * Starts the program: it picks native or scripted dialog and opener backends by mode, builds the
 * application context on a thread with an 8 MiB stack, then creates the application, registers the
 * window service and runs the main window. Any failure prints a message to stderr and exits with
 * status 1.
 */
#include "run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "shell/application.h"
#include "shell/gtk/gtk_dialogs.h"
#include "shell/gtk/gtk_theme.h"
#include "shell/gtk/main_window.h"
#include "shell/services/desktop_opener.h"
#include "shell/services/scripted_dialogs.h"
#include "shell/services/window_service.h"

namespace tz {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void stop(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(1);
}

struct ContextBuild {
  std::optional<shell::ApplicationContext> context;
  std::string error;
};

// Runs on the large-stack thread; a std::exception is turned into text here, and the empty
// optional tells the joining thread the build failed.
void* build_context(void* data) {
  auto* build = static_cast<ContextBuild*>(data);
  try {
    build->context = shell::build_application_context();
  } catch (const std::exception& error) {
    build->error = error.what();
  }
  return nullptr;
}

shell::ApplicationContext build_context_on_large_stack() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStack);
  ContextBuild build;
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, build_context, &build);
  pthread_attr_destroy(&attributes);
  if (created != 0) stop("unable to create thread with 8MiB stack");
  // Joined before build is read: the thread writes it, and the join makes those writes visible
  // here.
  pthread_join(thread, nullptr);
  if (!build.context) {
    std::fprintf(stderr, "%s\n", build.error.c_str());
    stop("error while running TAVORI Zirer");
  }
  return std::move(*build.context);
}

}  // namespace

void run(Mode mode) {
  shell::GtkDialogs dialogs;
  shell::DesktopOpener opener;
  shell::GtkThemePreference theme;
  // Under a test's driver no native file chooser can be clicked; the test scripts the answers.
  std::optional<shell::ScriptedDialogs> scripted;
  if (mode == Mode::test_automation) scripted.emplace();
  // When the scripted backend exists it stands in for both the dialogs and the opener; otherwise
  // the native ones serve.
  shell::DialogBackend& dialog_backend = scripted ? static_cast<shell::DialogBackend&>(*scripted) : dialogs;
  shell::OpenerBackend& opener_backend = scripted ? static_cast<shell::OpenerBackend&>(*scripted) : opener;
  shell::ApplicationContext context = build_context_on_large_stack();
  try {
    shell::ShellApplication app(std::move(context), dialog_backend, opener_backend);
    app.router().register_service("window", std::make_unique<shell::WindowService>(theme));
    // The main window still receives the native dialogs, with the scripted pointer null in user
    // mode.
    if (shell::run_main_window(app, dialogs, scripted ? &*scripted : nullptr) != 0) {
      stop("error while running TAVORI Zirer");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    stop("error while running TAVORI Zirer");
  }
}

}  // namespace tz
