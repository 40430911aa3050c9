/*
 * Keeps a label and a GLib weak reference to the view; emit checks the name on the calling thread
 * and posts deliver to the UI thread, which forwards to deliver_event only if the view still
 * exists.
 */
#include "shell/webview_window_handle.hpp"

#include <cstdio>

#include "shell/page_bridge.hpp"
#include "shell/ui_thread.hpp"

namespace orvana::shell {

WebViewWindowHandle::WebViewWindowHandle(std::string label, WebKitWebView* view) : label_(std::move(label)) {
  g_weak_ref_init(&view_, view);
}

WebViewWindowHandle::~WebViewWindowHandle() { g_weak_ref_clear(&view_); }

void WebViewWindowHandle::emit(std::string_view event, const Json& payload) {
  if (!is_valid_event_name(event)) {
    std::fprintf(stderr, "orvana: dropped an event with an invalid name: %.*s\n", static_cast<int>(event.size()),
                 event.data());
    return;
  }
  // The captured shared pointer keeps the handle alive until the task runs; the handle must be
  // owned by a shared_ptr.
  post_to_ui([self = shared_from_this(), event = std::string(event), payload] { self->deliver(event, payload); });
}

void WebViewWindowHandle::deliver(std::string_view event, const Json& payload) {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
  if (!view) return;
  deliver_event(view, label_, event, payload);
  // Drops the strong reference g_weak_ref_get added.
  g_object_unref(view);
}

}  // namespace orvana::shell
