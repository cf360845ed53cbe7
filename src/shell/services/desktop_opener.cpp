#include "shell/services/desktop_opener.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>

#include "common/command_error.h"

namespace tz::shell {
namespace {

// A file manager that is running or starts on demand answers well within this; one that hangs must
// not keep the user waiting for the bus's default time-out before the fallback opens the folder.
constexpr int kShowItemsTimeoutMs = 1500;

template <class T>
struct GFree {
  void operator()(T* p) const { g_free(p); }
};

bool show_items_over_dbus(const std::string& uri) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  const gchar* uris[] = {uri.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

void DesktopOpener::reveal_item_in_dir(const std::string& path) {
  std::unique_ptr<gchar, GFree<gchar>> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (uri && show_items_over_dbus(uri.get())) return;
  std::string parent = std::filesystem::path(path).parent_path().string();
  std::unique_ptr<gchar, GFree<gchar>> parent_uri(g_filename_to_uri(parent.c_str(), nullptr, nullptr));
  GError* error = nullptr;
  if (parent_uri && g_app_info_launch_default_for_uri(parent_uri.get(), nullptr, &error)) return;
  std::string message = error ? error->message : "no file manager is available";
  g_clear_error(&error);
  throw CommandError("the file manager could not be opened: " + message);
}

}  // namespace tz::shell
