#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include "shell/responder.hpp"

namespace orvana::shell {

// Where the page's calls go: host commands by name, facility operations by
// facility and operation, and the user's press on one of the page's drag
// strips. All run on the UI thread.
struct BridgeTargets {
  std::function<void(std::string_view command, const Json& args, const Responder&)> invoke;
  std::function<void(std::string_view facility, std::string_view operation, const Json& args, const Responder&)> call;
  std::function<void()> drag_window;
};

// The script world that holds the bridge, out of reach of the page's own
// world, of iframes and of other origins.
inline constexpr const char* kBridgeWorld = "orvana";

// Installs window.__ORVANA__ into the top frame of the packaged page only, and
// the host's message handler in the bridge's own script world. `targets` must
// outlive the content manager.
void install_page_bridge(WebKitUserContentManager* manager, WebKitWebView* view, const BridgeTargets& targets);

// Hands an event to the page's listeners. UI thread only; nothing happens
// while the view shows anything other than the packaged page.
void deliver_event(WebKitWebView* view, std::string_view window_label, std::string_view event, const Json& payload);

}  // namespace orvana::shell
