#include "main/setup_step.hpp"

#include <memory>
#include <stdexcept>

#include "main/main_window_emitter.hpp"
#include "shell/linux_vibrancy.hpp"

namespace orvana::app {

server::PreviewServer& run_setup(shell::AppShell& shell, shell::MainWindowSlot& slot, const std::string& listen_address) {
  auto window = shell.window("main");
  if (!window) throw std::logic_error("the window \"main\" does not exist");
  slot.set(window);
  shell::apply_vibrancy(shell.native_window("main"));

  // Never destroyed: the server and its emitter live as long as the process.
  auto emitter = std::make_unique<MainWindowEmitter>(slot);
  auto server = std::make_unique<server::PreviewServer>(*emitter);
  server->bind(listen_address);
  server->start();
  emitter.release();
  return *server.release();
}

}  // namespace orvana::app
