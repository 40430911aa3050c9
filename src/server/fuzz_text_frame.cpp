// libFuzzer entry for the text-frame handler: any bytes as a frame from a peer
// on this machine, against a hub that keeps its state across inputs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hub.hpp"
#include "text_frame_handler.hpp"

namespace {

struct NullEmitter : orvana::EventEmitter {
  void emit(std::string_view, const orvana::Json&) override {}
};

struct CountingMailbox : orvana::server::Mailbox {
  std::size_t bytes = 0;
  void deliver(orvana::server::OutgoingFrame frame) override { bytes += frame.bytes->size(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NullEmitter emitter;
  static orvana::server::Hub hub(emitter);
  static auto mailbox = std::make_shared<CountingMailbox>();
  static bool registered = (hub.start_session("fuzz", mailbox), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool local : {true, false})
    orvana::server::handle_text_frame(hub, text, {*mailbox, local, "fuzz"});
  return 0;
}
