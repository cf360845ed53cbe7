/*
 * Tests that revealing a file asks a file manager on the session bus to show it, and that a
 * fallback error follows when that manager never answers. PrivateDesktop starts a private
 * dbus-daemon once per suite and points the session bus variables and the application data folders
 * at the test's own folders. Each test then puts a FileManagerOnBus on that bus, answering or
 * silent, before it creates the opener. The serving thread records shown URIs under a mutex, and
 * the test thread reads them.
 */
#include "shell/services/desktop_opener.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/command_error.h"
#include "support/temp_dir.h"

namespace tz::testing {
namespace {

constexpr const char* kFileManagerXml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    "</interface></node>";

// A session bus of the test's own, and no application that could open a folder: the fallback of
// the opener then fails with its message instead of starting a program.
class PrivateDesktop {
 public:
  // Runs before any opener exists, so the opener sees only the environment set here.
  PrivateDesktop() {
    // Both data variables point at an empty folder, so no application can be found to open a
    // folder.
    g_setenv("XDG_DATA_HOME", (folders_ / "data").c_str(), TRUE);
    g_setenv("XDG_DATA_DIRS", (folders_ / "data").c_str(), TRUE);
    // The socket lives in the test's own folder, so the run leaves nothing in the temporary folder.
    const std::string listen = "--address=unix:path=" + (folders_ / "bus").string();
    // With --print-address=1 the daemon writes its bus address as the first line of its standard
    // output, which is read below.
    const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", listen.c_str(), "--print-address=1", nullptr};
    GError* error = nullptr;
    daemon_ = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
    if (daemon_ == nullptr) throw std::runtime_error(error->message);
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    // A null line, such as when the daemon dies before printing, leaves the address empty.
    address_ = line ? line : "";
    g_free(line);
    g_object_unref(lines);
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
  }
  // Stops the daemon and reaps it, so no process outlives the suite.
  ~PrivateDesktop() {
    g_subprocess_force_exit(daemon_);
    g_subprocess_wait(daemon_, nullptr, nullptr);
    g_object_unref(daemon_);
  }
  const std::string& address() const { return address_; }

 private:
  TempDir folders_;
  GSubprocess* daemon_ = nullptr;
  std::string address_;
};

// Owns the file manager's bus name on its own thread; answers ShowItems, or never answers.
class FileManagerOnBus {
 public:
  FileManagerOnBus(const std::string& address, bool answers) : answers_(answers) {
    std::promise<void> ready;
    auto started = ready.get_future();
    // The lambda holds ready by reference, which works because the constructor waits on started
    // below.
    thread_ = std::thread([this, address, &ready] { serve(address, ready); });
    // Blocks until serve has asked for the bus name, so a test's call cannot reach the bus before
    // the name is requested.
    started.get();
  }
  ~FileManagerOnBus() {
    g_main_loop_quit(loop_);
    thread_.join();
  }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  void serve(const std::string& address, std::promise<void>& ready) {
    GMainContext* context = g_main_context_new();
    // A context of the thread's own, made its default, so the connection's calls are dispatched by
    // this loop and not the process-wide default one.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&FileManagerOnBus::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    GVariant* owned =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    // loop_ is set before this point, so the destructor's quit always has a loop to stop.
    ready.set_value();
    g_main_loop_run(loop_);
    // Runs once the loop has stopped; each held call gets an error reply instead of staying
    // unanswered.
    for (GDBusMethodInvocation* held : held_) {
      g_dbus_method_invocation_return_dbus_error(held, "org.freedesktop.DBus.Error.Failed", "ended");
    }
    // Closing the connection gives up the bus name, so the next test can own it again.
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(info);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Runs on the serving thread for each ShowItems call.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer self_pointer) {
    auto* self = static_cast<FileManagerOnBus*>(self_pointer);
    // A silent manager keeps the invocation with no reply, so the caller waits until its own
    // timeout.
    if (!self->answers_) {
      self->held_.push_back(invocation);
      return;
    }
    GVariantIter* uris = nullptr;
    const gchar* startup = nullptr;
    g_variant_get(parameters, "(as&s)", &uris, &startup);
    const gchar* uri = nullptr;
    {
      // shown() reads shown_ from the test thread.
      std::lock_guard lock(self->mutex_);
      while (g_variant_iter_next(uris, "&s", &uri)) self->shown_.emplace_back(uri);
    }
    g_variant_iter_free(uris);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  bool answers_;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> shown_;
  std::vector<GDBusMethodInvocation*> held_;
};

class DesktopOpenerTest : public ::testing::Test {
 protected:
  // One daemon serves the whole suite, while each test brings its own file manager.
  static void SetUpTestSuite() { desktop_ = new PrivateDesktop(); }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  static PrivateDesktop* desktop_;
};

PrivateDesktop* DesktopOpenerTest::desktop_ = nullptr;

TEST_F(DesktopOpenerTest, AnsweringFileManagerIsAskedToShowTheItem) {
  FileManagerOnBus manager(desktop_->address(), true);
  shell::DesktopOpener opener;
  opener.reveal_item_in_dir("/tmp/Sammlung/tavori-learn.db");
  // Checked right after the call returns, so the reveal must have waited for the manager's reply.
  EXPECT_EQ(manager.shown(), std::vector<std::string>{"file:///tmp/Sammlung/tavori-learn.db"});
}

TEST_F(DesktopOpenerTest, FileManagerThatNeverAnswersLeadsToTheFolderFallback) {
  FileManagerOnBus manager(desktop_->address(), false);
  shell::DesktopOpener opener;
  try {
    opener.reveal_item_in_dir("/tmp/Sammlung/tavori-learn.db");
    // Reached only if the reveal returns without throwing.
    FAIL() << "without an application for folders the fallback must fail";
  } catch (const CommandError& error) {
    EXPECT_NE(std::string(error.what()).find("Der Dateimanager konnte nicht geöffnet werden"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace tz::testing
