#pragma once
#include "shell/app_shell.hpp"

namespace orvana::app {

// The compiled-in configuration: identity, the one window, the facilities'
// scopes (the two installer-agent commands), the updater and the packaged UI.
shell::ShellConfig app_config();

}  // namespace orvana::app
