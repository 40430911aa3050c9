/*
 * Connects the packaged page's script calls to host targets and sends host events back into the
 * page. install_page_bridge adds two user scripts limited to the top frame of the packaged origin,
 * one in the bridge world and one in the page's world. It also records each committed address on
 * the view and routes "orvana" messages from the bridge world to on_message, which parses them as
 * JSON and dispatches them to the BridgeTargets. Each call is answered through a Responder that
 * returns a JSON text as the reply. on_message and deliver_event act only while the last committed
 * address belongs to the packaged page.
 */
#include "shell/page_bridge.hpp"

#include <jsc/jsc.h>

#include <string>

#include "shell/page_origin.hpp"

namespace orvana::shell {

// The two script texts that install_page_bridge injects at document start: the bridge world's
// script and the page-world script.
extern const std::string_view page_bridge_script;
extern const std::string_view isolated_bridge_script;

namespace {

// Handler data owned by the signal connection. The destroy notify in install_page_bridge frees it
// on disconnect; targets points at the caller's object, which must outlive it.
struct BridgeContext {
  WebKitWebView* view;
  const BridgeTargets* targets;
};

// Key of the per-view data holding a copy of the committed address. g_free releases the previous
// copy whenever a new commit replaces it.
constexpr const char* kCommittedUriKey = "orvana-committed-uri";

// The address of the page the view shows now. webkit_web_view_get_uri()
// already names an address that is still loading (or was stopped), so the
// last committed load counts instead.
void remember_committed_uri(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  g_object_set_data_full(G_OBJECT(view), kCommittedUriKey, g_strdup(webkit_web_view_get_uri(view)), g_free);
}

// Before the first commit the key is unset and the answer is false, so messages and events are
// refused until some page has committed.
bool shows_packaged_page(WebKitWebView* view) {
  const auto* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kCommittedUriKey));
  return uri && is_packaged_page_uri(uri);
}

// Compact output (indent -1) with no ASCII escaping. Invalid UTF-8 is replaced instead of
// throwing, so a reply or an event always serialises.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Answers the page's call; the page's world sees {ok, value} or {ok, error}.
Responder reply_responder(JSCContext* context, WebKitScriptMessageReply* reply) {
  struct Pending {
    JSCContext* context;
    WebKitScriptMessageReply* reply;
    ~Pending() {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    }
    void send(const Json& answer) const {
      JSCValue* value = jsc_value_new_string(context, dump(answer).c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    }
  };
  // Pending holds its own references on the context and the reply. The resolve and reject closures
  // share it, so those references stay alive until the last Responder copy is gone, which may be
  // long after the handler returns.
  std::shared_ptr<Pending> pending(
      new Pending{static_cast<JSCContext*>(g_object_ref(context)), webkit_script_message_reply_ref(reply)});
  // e.g. resolve(3) returns the string {"ok":true,"value":3} to the bridge world. The page learns
  // the outcome from that string, not from a thrown script error.
  return Responder([pending](Json value) { pending->send(Json{{"ok", true}, {"value", std::move(value)}}); },
                   [pending](std::string text) { pending->send(Json{{"ok", false}, {"error", std::move(text)}}); });
}

// Every branch returns TRUE, which tells WebKit the reply is taken care of here, now or later
// through the responder.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& bridge = *static_cast<BridgeContext*>(data);
  const Responder responder = reply_responder(jsc_value_get_context(message), reply);

  // The handler cannot see which frame called; the world and the user
  // script's allow list keep other frames out, and this keeps other pages out.
  if (!shows_packaged_page(bridge.view)) {
    responder.reject("the host only answers the packaged page");
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    responder.reject("malformed bridge message");
    return TRUE;
  }
  char* text = jsc_value_to_string(message);
  // Parses without exceptions: bad JSON yields a discarded value, which is not an object and is
  // rejected just below.
  const Json request = Json::parse(text, nullptr, false);
  g_free(text);
  if (!request.is_object() || !request.contains("kind")) {
    responder.reject("malformed bridge message");
    return TRUE;
  }
  static const Json no_args = Json::object();
  // A missing "args" becomes an empty object. A present one is passed on as given, whatever its
  // JSON type.
  const Json& args = request.contains("args") ? request["args"] : no_args;
  const std::string kind = request.value("kind", "");
  // value(key, Json()) yields null for a missing member, so a missing or non-text command falls
  // through to the malformed branch.
  if (kind == "invoke" && request.value("command", Json()).is_string()) {
    bridge.targets->invoke(request["command"].get<std::string>(), args, responder);
  } else if (kind == "call" && request.value("facility", Json()).is_string() &&
             request.value("operation", Json()).is_string()) {
    bridge.targets->call(request["facility"].get<std::string>(), request["operation"].get<std::string>(), args,
                         responder);
  } else if (kind == "drag") {
    // Only the bridge's own world sends this (it forwards no other kinds
    // from the page), from a press on a drag strip.
    if (bridge.targets->drag_window) bridge.targets->drag_window();
    // Resolved with null even when no drag target is set, so the page's call always settles.
    responder.resolve(nullptr);
  } else {
    responder.reject("malformed bridge message");
  }
  return TRUE;
}

void add_script(WebKitUserContentManager* manager, std::string_view source, const char* world) {
  const std::string text(source);
  const std::string pattern = std::string(kPageOrigin) + "/*";
  const char* const allow_list[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow_list, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The manager keeps its own reference to the script, so this one can be dropped.
  webkit_user_script_unref(script);
}

}  // namespace

void install_page_bridge(WebKitUserContentManager* manager, WebKitWebView* view, const BridgeTargets& targets) {
  // The bridge world's script is added before the page's script; both run at document start.
  add_script(manager, isolated_bridge_script, kBridgeWorld);
  add_script(manager, page_bridge_script, nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(remember_committed_uri), nullptr);
  auto* context = new BridgeContext{view, &targets};
  g_signal_connect_data(manager, "script-message-with-reply-received::orvana", G_CALLBACK(on_message), context,
                        [](gpointer data, GClosure*) { delete static_cast<BridgeContext*>(data); },
                        static_cast<GConnectFlags>(0));
  // Registered for kBridgeWorld; the signal connected above with the "::orvana" detail receives
  // these messages.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "orvana", kBridgeWorld);
}

void deliver_event(WebKitWebView* view, std::string_view window_label, std::string_view event, const Json& payload) {
  // While another address is committed, or before the first commit, events are dropped without
  // notice.
  if (!shows_packaged_page(view)) return;
  const Json message{{"event", event}, {"windowLabel", window_label}, {"payload", payload}};
  // The message travels as a JSON text inside a JS string literal.
  const std::string script =
      "window.__orvanaDeliver && window.__orvanaDeliver(" + dump(Json(dump(message))) + ");";
  // Runs in kBridgeWorld with no callback, so its result and any script error are never read.
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), kBridgeWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace orvana::shell
