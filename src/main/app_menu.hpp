#pragma once
#include <string_view>

#include "shell/app_shell.hpp"
#include "shell/main_windows.hpp"

namespace orvana::app {

// The menu bar: one submenu "Quill Harbor" with "关于", a separator and "退出";
// no keyboard shortcuts.
shell::AppMenu build_app_menu();

// What the menu entries do. `about` emits show_about with an empty text
// through the main-window slot; `quit` ends the process at once with status
// 0 (through `exit_now`, which tests replace); other identifiers do nothing.
void handle_menu(std::string_view id, shell::MainWindowSlot& slot, void (*exit_now)(int));

// Flushes the standard streams and ends the process without running
// destructors or stopping any thread.
[[noreturn]] void exit_immediately(int status);

}  // namespace orvana::app
