#include "shell/gtk/input_order.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "shell/glib_owner.h"

namespace tz::shell {
namespace {

constexpr const char* kKeySeenHandler = "tzKeySeen";
// Before any script of the page: every key the page is given is counted here first.
constexpr const char* kKeySeenScript =
    "addEventListener('keydown', () => webkit.messageHandlers.tzKeySeen.postMessage(0), true);";
// A page that stops answering must not keep the pointer from working: held input goes out after this.
constexpr guint kHoldLimitMs = 2000;

using OwnedEvent = GlibOwned<GdkEvent, gdk_event_free>;

struct InputOrder {
  GtkWidget* view = nullptr;
  std::uint64_t keys_sent = 0;
  std::uint64_t keys_seen = 0;
  std::deque<OwnedEvent> held;
  bool replaying = false;
  guint hold_limit = 0;

  ~InputOrder() {
    if (hold_limit != 0) g_source_remove(hold_limit);
  }

  bool keys_in_flight() const { return keys_seen < keys_sent; }
};

bool is_key(const GdkEvent* event) { return event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE; }

// Hands one event to the view as if it had just arrived.
void deliver(InputOrder& order, GdkEvent* event) {
  order.replaying = true;
  if (event->type == GDK_KEY_PRESS) ++order.keys_sent;
  gtk_widget_event(order.view, event);
  order.replaying = false;
}

// Delivers what no longer waits for a key: all of it with `force`, else up to the next click that
// still has keys ahead of it in the web process.
void release_held(InputOrder& order, bool force) {
  while (!order.held.empty()) {
    if (!force && !is_key(order.held.front().get()) && order.keys_in_flight()) return;
    OwnedEvent event = std::move(order.held.front());
    order.held.pop_front();
    deliver(order, event.get());
  }
  if (order.hold_limit != 0) {
    g_source_remove(order.hold_limit);
    order.hold_limit = 0;
  }
}

gboolean on_hold_limit(gpointer data) {
  auto* order = static_cast<InputOrder*>(data);
  order->hold_limit = 0;
  order->keys_seen = order->keys_sent;
  release_held(*order, true);
  return G_SOURCE_REMOVE;
}

void hold(InputOrder& order, const GdkEvent* event) {
  order.held.emplace_back(gdk_event_copy(event));
  if (order.hold_limit == 0) order.hold_limit = g_timeout_add(kHoldLimitMs, on_hold_limit, &order);
}

gboolean on_key_event(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& order = *static_cast<InputOrder*>(data);
  if (order.replaying) return FALSE;
  if (!order.held.empty()) {
    hold(order, event);
    return TRUE;
  }
  if (event->type == GDK_KEY_PRESS) ++order.keys_sent;
  return FALSE;
}

gboolean on_pointer_event(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& order = *static_cast<InputOrder*>(data);
  if (order.replaying) return FALSE;
  const bool button = event->type != GDK_MOTION_NOTIFY;
  if (order.held.empty() && (!button || !order.keys_in_flight())) return FALSE;
  hold(order, event);
  return TRUE;
}

void on_key_seen(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  auto& order = *static_cast<InputOrder*>(data);
  if (order.keys_in_flight()) ++order.keys_seen;
  release_held(order, false);
}

// A new page has seen none of the keys sent to the one before.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& order = *static_cast<InputOrder*>(data);
  order.keys_seen = order.keys_sent;
  release_held(order, true);
}

void free_order(gpointer data) { delete static_cast<InputOrder*>(data); }

}  // namespace

void keep_clicks_behind_keys(WebKitWebView* view) {
  auto* order = new InputOrder;
  order->view = GTK_WIDGET(view);
  g_object_set_data_full(G_OBJECT(view), "tz-input-order", order, free_order);

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, (std::string("script-message-received::") + kKeySeenHandler).c_str(),
                   G_CALLBACK(on_key_seen), order);
  webkit_user_content_manager_register_script_message_handler(content, kKeySeenHandler);
  std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
      webkit_user_script_new(kKeySeenScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
      webkit_user_script_unref);
  webkit_user_content_manager_add_script(content, script.get());

  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_event), order);
  g_signal_connect(view, "key-release-event", G_CALLBACK(on_key_event), order);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_pointer_event), order);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_pointer_event), order);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_pointer_event), order);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), order);
}

}  // namespace tz::shell
