#pragma once
#include <memory>
#include <string>

#include "server/preview_server.hpp"
#include "shell/app_shell.hpp"
#include "shell/main_windows.hpp"

namespace orvana::app {

// Runs once the main window exists: stores its handle in the slot, applies the
// backdrop effect, binds the preview server to `listen_address` and starts
// it. The server lives until the process ends; the result refers to it.
// Throws on a missing window or a failed bind (the error names the address
// and the reason).
server::PreviewServer& run_setup(shell::AppShell& shell, shell::MainWindowSlot& slot, const std::string& listen_address);

}  // namespace orvana::app
