#include "shell/gtk/input_order.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "shell/glib_owner.h"

namespace tz::shell {
namespace {

constexpr const char* kSeenHandler = "tzInputSeen";
// Before any script of the page: every key and press of the pointer the page is given is counted here
// first (0 a key, 1 a button).
constexpr const char* kSeenScript =
    "addEventListener('keydown', () => webkit.messageHandlers.tzInputSeen.postMessage(0), true);"
    "addEventListener('mousedown', () => webkit.messageHandlers.tzInputSeen.postMessage(1), true);";
// Input the page is never given (a key taken by a popup menu, a press on a disabled control) must not
// hold the other kind back for long: a second without progress forgives what is still on its way.
constexpr guint kQuietMs = 1000;

using OwnedEvent = GlibOwned<GdkEvent, gdk_event_free>;

// Sent to the web process and seen by the page, for keys or for buttons.
struct InFlight {
  std::uint64_t sent = 0;
  std::uint64_t seen = 0;
  bool any() const { return seen < sent; }
};

struct InputOrder {
  GtkWidget* view = nullptr;
  InFlight keys;
  InFlight buttons;
  std::deque<OwnedEvent> held;
  bool replaying = false;
  guint quiet = 0;

  ~InputOrder() {
    if (quiet != 0) g_source_remove(quiet);
  }

  bool in_flight() const { return keys.any() || buttons.any(); }
};

bool is_key(const GdkEvent* event) { return event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE; }

// Only these reach the page as a mousedown of their own.
bool is_counted_press(const GdkEvent* event) { return event->type == GDK_BUTTON_PRESS && event->button.button <= 3; }

// Whether the event must wait for input of the other kind still on its way.
bool must_wait(const InputOrder& order, const GdkEvent* event) {
  if (is_key(event)) return order.buttons.any();
  if (event->type == GDK_MOTION_NOTIFY) return false;
  return order.keys.any();
}

void count_sent(InputOrder& order, const GdkEvent* event) {
  if (event->type == GDK_KEY_PRESS) ++order.keys.sent;
  if (is_counted_press(event)) ++order.buttons.sent;
}

gboolean on_quiet(gpointer data);

// Starts the quiet time again after any progress, while input is on its way.
void rearm_quiet(InputOrder& order) {
  if (order.quiet != 0) g_source_remove(order.quiet);
  order.quiet = order.in_flight() ? g_timeout_add(kQuietMs, on_quiet, &order) : 0;
}

// Hands one event to the view as if it had just arrived.
void deliver(InputOrder& order, GdkEvent* event) {
  order.replaying = true;
  count_sent(order, event);
  gtk_widget_event(order.view, event);
  order.replaying = false;
}

// Delivers the held events up to the next one that still has input of the other kind ahead of it.
void release_held(InputOrder& order) {
  while (!order.held.empty() && !must_wait(order, order.held.front().get())) {
    OwnedEvent event = std::move(order.held.front());
    order.held.pop_front();
    deliver(order, event.get());
  }
  rearm_quiet(order);
}

void forgive(InputOrder& order) {
  order.keys.seen = order.keys.sent;
  order.buttons.seen = order.buttons.sent;
}

gboolean on_quiet(gpointer data) {
  auto& order = *static_cast<InputOrder*>(data);
  order.quiet = 0;
  forgive(order);
  release_held(order);
  return G_SOURCE_REMOVE;
}

gboolean on_input_event(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& order = *static_cast<InputOrder*>(data);
  if (order.replaying) return FALSE;
  if (order.held.empty() && !must_wait(order, event)) {
    count_sent(order, event);
    rearm_quiet(order);
    return FALSE;
  }
  order.held.emplace_back(gdk_event_copy(event));
  return TRUE;
}

void on_input_seen(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& order = *static_cast<InputOrder*>(data);
  InFlight& kind = jsc_value_to_int32(webkit_javascript_result_get_js_value(result)) == 0 ? order.keys : order.buttons;
  if (kind.any()) ++kind.seen;
  release_held(order);
}

// A new page has seen none of the input sent to the one before.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& order = *static_cast<InputOrder*>(data);
  forgive(order);
  release_held(order);
}

void free_order(gpointer data) { delete static_cast<InputOrder*>(data); }

}  // namespace

void keep_input_in_order(WebKitWebView* view) {
  auto* order = new InputOrder;
  order->view = GTK_WIDGET(view);
  g_object_set_data_full(G_OBJECT(view), "tz-input-order", order, free_order);

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, (std::string("script-message-received::") + kSeenHandler).c_str(),
                   G_CALLBACK(on_input_seen), order);
  webkit_user_content_manager_register_script_message_handler(content, kSeenHandler);
  std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
      webkit_user_script_new(kSeenScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
      webkit_user_script_unref);
  webkit_user_content_manager_add_script(content, script.get());

  g_signal_connect(view, "key-press-event", G_CALLBACK(on_input_event), order);
  g_signal_connect(view, "key-release-event", G_CALLBACK(on_input_event), order);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_input_event), order);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_input_event), order);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_input_event), order);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), order);
}

}  // namespace tz::shell
