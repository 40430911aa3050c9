/*
 * Parses one text frame of the preview protocol and acts on its "action" member through the Hub. A
 * linear scan first refuses frames nested deeper than kMaxJsonNesting, then Json::parse builds the
 * value. Non-objects and frames without "action" are dropped silently, while parse errors and a
 * non-string "action" are reported. Known actions store, fetch or announce through the Hub or
 * answer the sender's own mailbox, "setPath" and "pdfMerge" are refused from other machines, and
 * any other action is re-serialised and broadcast. Several actions also mark the plugin as
 * connected.
 */
#include "text_frame_handler.hpp"

#include <string>

#include "diagnostics.hpp"

namespace orvana::server {
namespace {

// True when arrays and objects in the JSON text nest deeper than the limit.
// Brackets inside strings do not count.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
  // Counts only brackets outside strings. A closing bracket at depth 0 is ignored, so a stray "]"
  // cannot wrap the unsigned counter.
  std::size_t depth = 0;
  bool in_string = false;
  // Set after a backslash inside a string, so that in "a\"[" the escaped quote does not end the
  // string and the "[" is not counted.
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Stops at the first bracket past the limit without reading the rest: with limit 512, the
      // 513th open bracket returns true.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// The frame's members other than "action", in their order.
Json data_of(const Json& frame) {
  // Copies the frame, so removing "action" leaves the caller's frame unchanged.
  Json data = frame;
  data.erase("action");
  return data;
}

// Writes a value as compact JSON. Values read from JSON always serialise; should
// one not, the frame is dropped with a diagnostic.
SharedText serialise(const Json& value) {
  try {
    return std::make_shared<const std::string>(value.dump());
  } catch (const Json::exception&) {
    report("Error converting JSON data to string");
    return nullptr;
  }
}

const std::string* string_member(const Json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return nullptr;
  // Points into `object`, so it stays valid only while the frame lives; each caller's frame
  // outlives its use.
  return found->get_ptr<const std::string*>();
}

bool refuse_remote(const FrameSender& sender, std::string_view action) {
  // Senders on this machine pass without a report.
  if (sender.on_this_machine) return false;
  report("Ignored \"" + std::string(action) + "\" from " + std::string(sender.address) +
         ": only accepted from this machine");
  return true;
}

void set_document(Hub& hub, const Json& frame) {
  const auto* guid = string_member(frame, "guid");
  // A frame without a string "guid" is dropped without a report.
  if (!guid) return;
  Json answer = data_of(frame);
  // The stored text is the frame with its action replaced, so it can be sent as is. For example,
  // {"action":"setDoc","guid":"g1","x":1} is stored under "g1" with members guid, x and action
  // "upDoc".
  answer["action"] = "upDoc";
  if (auto text = serialise(answer)) hub.store_document(*guid, std::move(text));
}

void send_document(Hub& hub, const Json& frame, Mailbox& to) {
  const auto* guid = string_member(frame, "guid");
  if (!guid) return;
  // Nothing is sent when the hub holds no document for the guid.
  if (auto text = hub.document(*guid)) to.deliver({std::move(text), false});
}

void set_image_folder(Hub& hub, const Json& frame) {
  auto data = frame.find("data");
  if (data == frame.end()) {
    report("No 'data' field found in msg.data");
  } else if (!data->is_string()) {
    report("msg.data.data is not a string");
  } else {
    hub.set_image_folder(data->get<std::string>());
  }
}

}  // namespace

void handle_text_frame(Hub& hub, std::string_view text, const FrameSender& sender) {
  Json frame;
  // Checked before parsing because parsing, and any later dump, recurse once per level.
  if (nests_deeper_than(text, kMaxJsonNesting)) {
    report("解析文本消息错误: nesting deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    return;
  }
  try {
    frame = Json::parse(text);
  } catch (const Json::exception& error) {
    // Syntax errors, and numbers too large for a double (out_of_range).
    report(std::string("解析文本消息错误: ") + error.what());
    return;
  }
  // Arrays, strings and numbers carry no action and are ignored without a report.
  if (!frame.is_object()) return;
  auto action_member = frame.find("action");
  if (action_member == frame.end()) return;
  if (!action_member->is_string()) {
    report(std::string("解析文本消息结构体错误: \"action\" is ") + action_member->type_name() +
           ", expected a string");
    return;
  }
  const std::string action = action_member->get<std::string>();

  if (action == "upArt") {
    hub.notify_plugin_connect(true);
    // Announces the whole frame, including its "upArt" action.
    if (auto text_out = serialise(frame)) hub.announce_artboard(std::move(text_out));
  } else if (action == "setDoc") {
    hub.notify_plugin_connect(true);
    set_document(hub, frame);
  } else if (action == "getDoc") {
    send_document(hub, frame, sender.mailbox);
  } else if (action == "setPath") {
    // A refused frame returns before notify_plugin_connect, so a remote "setPath" does not mark
    // the plugin as connected.
    if (refuse_remote(sender, action)) return;
    hub.notify_plugin_connect(true);
    set_image_folder(hub, frame);
  } else if (action == "getPath") {
    hub.broadcast_image_folder();
  } else if (action == "pdfMerge") {
    if (refuse_remote(sender, action)) return;
    hub.notify_plugin_connect(true);
    hub.notify_pdf_before_check(data_of(frame));
  } else if (action == "pluginHeart") {
    hub.notify_plugin_connect(true);
  } else if (action == "getFirstArt") {
    hub.send_last_artboard(sender.mailbox);
  } else if (auto text_out = serialise(frame)) {
    hub.broadcast(text_out);
  }
}

}  // namespace orvana::server
