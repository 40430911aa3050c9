/*
 * Stops every navigation that would leave the packaged page and hands the address to an outside
 * opener when the user asked for it. keep_view_on_packaged_page connects on_decide_policy to the
 * view's "decide-policy" signal and passes the opener string as user data. on_decide_policy lets
 * packaged and frame-local addresses load and ignores all the rest. For link clicks, user gestures
 * and new-window requests it first calls open_outside, which launches the opener only for http,
 * https and mailto addresses.
 */
#include "shell/navigation_policy.hpp"

#include <gio/gio.h>

#include <cstdio>

#include "shell/page_origin.hpp"

namespace orvana::shell {

namespace {

// A null address counts as empty text, so it never matches and is never opened outside.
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
  // The wait has no callback and the reference is dropped at once, so the window never looks at
  // how the opener ended.
  g_subprocess_wait_async(process, nullptr, nullptr, nullptr);
  g_object_unref(process);
}

// Content a frame makes for itself, which never leaves the page.
bool is_local_content(std::string_view uri) {
  return uri.starts_with("about:") || uri.starts_with("data:") || uri.starts_with("blob:");
}

// Returning FALSE for response and other decision types leaves them to the view's default
// handling. Returning TRUE after ignore() marks the decision as taken here.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const auto& opener = *static_cast<const std::string*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* requested = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view uri(requested ? requested : "");
  // Only plain navigations may load locally. A new-window request is never loaded, even for a
  // packaged address, and goes on to open_outside, which drops addresses that are not web or mail
  // addresses.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (is_packaged_page_uri(uri) || is_local_content(uri)))
    return FALSE;
  // Nothing outside is shown in the window (the bridge must never face
  // another page). What the user chose to follow goes to the browser.
  const bool chosen_by_user =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
      webkit_navigation_action_is_user_gesture(action) || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (chosen_by_user) open_outside(opener, requested);
  // Every navigation that reaches this line is ignored, whether or not it was handed to the
  // opener.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void keep_view_on_packaged_page(WebKitWebView* view, const std::string& opener) {
  // The signal keeps only this pointer, not a copy, so the string must outlive the view. The
  // handler only reads through it as const.
  auto* data = const_cast<std::string*>(&opener);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), data);
}

}  // namespace orvana::shell
