#pragma once
#include <string>

namespace orvana::app {

// The running program's file, read once at start-up: after an update has
// replaced it, /proc/self/exe names the deleted old file.
const std::string& executable_path();

// Starts the program at `executable_path()` again once this process has
// ended, then ends this process with status 0. The new process inherits no
// descriptor beyond the standard three, so it can bind the preview port.
[[noreturn]] void relaunch();

}  // namespace orvana::app
