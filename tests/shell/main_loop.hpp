#pragma once
#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace orvana::test {

// Runs the thread's GLib main loop (where the shell settles calls) until
// `done` holds; false after the timeout.
inline bool spin_until(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace orvana::test
