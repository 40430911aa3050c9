#pragma once
#include <functional>

namespace orvana::shell {

// Queues `task` on the GLib main loop (the UI thread). Safe from any thread;
// tasks run in the order queued.
void post_to_ui(std::function<void()> task);

// Remembers the calling thread as the UI thread; is_ui_thread() compares with it.
void mark_ui_thread();
bool is_ui_thread();

}  // namespace orvana::shell
