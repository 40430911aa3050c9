#include "shell/ui_thread.hpp"

#include <glib.h>

#include <atomic>
#include <thread>

namespace orvana::shell {

namespace {
std::atomic<std::thread::id> ui_thread_id{};
}

void post_to_ui(std::function<void()> task) {
  // g_idle_add rather than g_main_context_invoke: the latter runs the task at
  // once on the caller's thread when that thread owns the context.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void mark_ui_thread() { ui_thread_id.store(std::this_thread::get_id()); }

bool is_ui_thread() { return ui_thread_id.load() == std::this_thread::get_id(); }

}  // namespace orvana::shell
