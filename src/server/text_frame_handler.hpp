#pragma once
#include <string_view>

#include "hub.hpp"
#include "outgoing_frame.hpp"

namespace orvana::server {

// What the handler needs to know about the connection a frame came from.
struct FrameSender {
  Mailbox& mailbox;
  // Only a sender on this machine may choose which files the desktop reads or
  // writes ("setPath", "pdfMerge"); the companion plugin always is one.
  bool on_this_machine = false;
  std::string_view address;  // for diagnostics
};

// Frames nested deeper than this are refused as unparsable: writing them back
// out would recurse once per level.
inline constexpr std::size_t kMaxJsonNesting = 512;

// Acts on one text frame of the preview protocol: stores, relays and answers as
// its "action" asks, and reports unparsable frames on standard error.
void handle_text_frame(Hub& hub, std::string_view text, const FrameSender& sender);

}  // namespace orvana::server
