#include "shell/navigation_policy.hpp"

#include <gio/gio.h>

#include <cstdio>

#include "shell/page_origin.hpp"

namespace orvana::shell {

namespace {

bool is_outside_address(const char* uri) {
  const std::string_view text(uri ? uri : "");
  return text.starts_with("http://") || text.starts_with("https://") || text.starts_with("mailto:");
}

void open_outside(const std::string& opener, const char* uri) {
  if (!is_outside_address(uri)) return;
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_new(G_SUBPROCESS_FLAGS_NONE, &error, opener.c_str(), uri, nullptr);
  if (!process) {
    std::fprintf(stderr, "orvana: cannot open %s with %s: %s\n", uri, opener.c_str(), error->message);
    g_error_free(error);
    return;
  }
  g_subprocess_wait_async(process, nullptr, nullptr, nullptr);
  g_object_unref(process);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const auto& opener = *static_cast<const std::string*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The shell has one window: anything meant for a new one goes to the browser.
    open_outside(opener, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (is_packaged_page_uri(uri ? uri : "")) return FALSE;
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    open_outside(opener, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;  // frames inside the page load what they load; the main frame is watched below
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_REDIRECTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || is_packaged_page_uri(uri)) return;
  webkit_web_view_stop_loading(view);
  open_outside(*static_cast<const std::string*>(data), uri);
}

}  // namespace

void keep_view_on_packaged_page(WebKitWebView* view, const std::string& opener) {
  auto* data = const_cast<std::string*>(&opener);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), data);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), data);
}

}  // namespace orvana::shell
