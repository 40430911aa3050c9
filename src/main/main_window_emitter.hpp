#pragma once
#include "server/event_emitter.hpp"
#include "shell/main_windows.hpp"

namespace orvana::app {

// The preview server's way into the interface: every event goes through the
// main-window slot, which start-up fills before the server exists.
class MainWindowEmitter : public EventEmitter {
 public:
  explicit MainWindowEmitter(shell::MainWindowSlot& slot) : slot_(slot) {}
  void emit(std::string_view event, const Json& payload) override { slot_.get().emit(event, payload); }

 private:
  shell::MainWindowSlot& slot_;
};

}  // namespace orvana::app
