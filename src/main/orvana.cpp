// orvana: the desktop application. One window showing the packaged interface,
// the live preview server on port 31028, and the host side of the bridge.
#include <csignal>
#include <exception>
#include <iostream>

#include "com/command_dispatcher.hpp"
#include "main/app_config.hpp"
#include "main/app_menu.hpp"
#include "main/relaunch.hpp"
#include "main/setup_step.hpp"
#include "orvana/settings.hpp"
#include "shell/ui_thread.hpp"

int main() {
  using namespace orvana;
  std::signal(SIGPIPE, SIG_IGN);
  app::executable_path();  // read now, before an update can replace the file

  try {
    auto dispatcher = std::make_shared<com::CommandDispatcher>(&shell::post_to_ui);
    shell::ShellParts parts{
        app::build_app_menu(),
        [](std::string_view id) { app::handle_menu(id, shell::main_WINDOWS(), &app::exit_immediately); },
        [](shell::AppShell& shell) {
          app::run_setup(shell, shell::main_WINDOWS(), "0.0.0.0:" + std::to_string(settings::previewPort));
        },
        [dispatcher](std::string_view name, const shell::Json& args, const shell::Responder& responder) {
          dispatcher->dispatch(name, args, responder);
        },
        app::app_config(),
        {},
    };
    const int status = shell::run_shell(std::move(parts));
    // Closing the last window ends the process; running threads are simply cut.
    app::exit_immediately(status);
  } catch (const std::exception& error) {
    std::cerr << "error while running the Orvana application: " << error.what() << std::endl;
    app::exit_immediately(1);
  }
}
