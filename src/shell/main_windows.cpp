/*
 * Holds the process-wide main window handle in a slot that is written once and then read many
 * times, and checks event names against a fixed set of allowed characters.
 */
#include "shell/main_windows.hpp"

#include <stdexcept>

namespace orvana::shell {

void MainWindowSlot::set(std::shared_ptr<WindowHandle> handle) {
  if (!handle) throw std::logic_error("main_WINDOWS: refusing to store an empty window handle");
  bool stored = false;
  // call_once lets only the first non-empty handle be stored, even across threads; every later
  // call finds the flag already used and throws.
  std::call_once(once_, [&] {
    handle_ = std::move(handle);
    // This release store pairs with the acquire load in get, so a reader that sees ready_ as true
    // also sees handle_.
    ready_.store(true, std::memory_order_release);
    stored = true;
  });
  if (!stored) throw std::logic_error("main_WINDOWS is already set; it is written once");
}

WindowHandle& MainWindowSlot::get() const {
  if (!ready_.load(std::memory_order_acquire)) throw std::logic_error("main_WINDOWS还没有设置!");
  return *handle_;
}

MainWindowSlot& main_WINDOWS() {
  static MainWindowSlot slot;
  return slot;
}

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace orvana::shell
