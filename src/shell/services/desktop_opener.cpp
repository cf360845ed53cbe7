#include "shell/services/desktop_opener.h"

#include <gio/gio.h>

#include <filesystem>

#include "common/command_error.h"
#include "shell/glib_owner.h"

namespace tz::shell {
namespace {

// A file manager that is running or starts on demand answers well within this; one that hangs must
// not keep the user waiting for the bus's default time-out before the fallback opens the folder.
constexpr int kShowItemsTimeoutMs = 1500;

bool show_items_over_dbus(const std::string& uri) {
  GlibError error;
  ObjectRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out_param(error)));
  if (!bus) return false;
  const gchar* uris[] = {uri.c_str(), nullptr};
  GlibVariant reply(
      g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                  "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""),
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, out_param(error)));
  return reply != nullptr;
}

}  // namespace

void DesktopOpener::reveal_item_in_dir(const std::string& path) {
  GlibString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (uri && show_items_over_dbus(uri.get())) return;
  std::string parent = std::filesystem::path(path).parent_path().string();
  GlibString parent_uri(g_filename_to_uri(parent.c_str(), nullptr, nullptr));
  GlibError error;
  if (parent_uri && g_app_info_launch_default_for_uri(parent_uri.get(), nullptr, out_param(error))) return;
  throw CommandError("Der Dateimanager konnte nicht geöffnet werden",
                     error ? error->message : "kein Dateimanager verfügbar");
}

}  // namespace tz::shell
