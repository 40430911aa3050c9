#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "shell/window_handle.hpp"

namespace orvana::shell {

// A write-once slot holding the main window's handle. Filled once during
// start-up, before anything that reads it exists; read without locking after.
class MainWindowSlot {
 public:
  // Throws std::logic_error on a second write or a null handle.
  void set(std::shared_ptr<WindowHandle> handle);
  // Throws std::logic_error("main_WINDOWS还没有设置!") while empty.
  WindowHandle& get() const;
  bool is_set() const { return ready_.load(std::memory_order_acquire); }

 private:
  std::once_flag once_;
  std::shared_ptr<WindowHandle> handle_;
  std::atomic<bool> ready_{false};
};

// The process's main-window slot.
MainWindowSlot& main_WINDOWS();

}  // namespace orvana::shell
