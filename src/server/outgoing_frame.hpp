#pragma once
#include <memory>
#include <string>

namespace orvana::server {

// One WebSocket frame waiting to be written. The bytes are shared: a broadcast is
// written to JSON once and every receiver queues the same buffer.
struct OutgoingFrame {
  std::shared_ptr<const std::string> bytes;
  bool binary = false;
};

inline OutgoingFrame text_frame(std::string text) {
  return {std::make_shared<const std::string>(std::move(text)), false};
}

// A session's inbox. deliver() may be called from any thread; it never blocks and
// never fails. Frames delivered after the session has ended are dropped.
class Mailbox {
 public:
  virtual ~Mailbox() = default;
  virtual void deliver(OutgoingFrame frame) = 0;
};

}  // namespace orvana::server
