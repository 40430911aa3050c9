/*
 * Defines the single application submenu and maps entry identifiers to actions; the empty pair is
 * the separator. exit_immediately flushes stdout and stderr, then `_exit` ends the process without
 * destructors or atexit handlers.
 */
#include "main/app_menu.hpp"

#include <unistd.h>

#include <cstdio>

namespace orvana::app {

shell::AppMenu build_app_menu() {
  return {shell::Submenu{"Quill Harbor", {{"about", "关于"}, {"", ""}, {"quit", "退出"}}}};
}

void handle_menu(std::string_view id, shell::MainWindowSlot& slot, void (*exit_now)(int)) {
  if (id == "quit") {
    exit_now(0);
  } else if (id == "about") {
    slot.get().emit("show_about", shell::Json(""));
  }
}

void exit_immediately(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

}  // namespace orvana::app
