/*
 * Checks MainWindowSlot's set-once rule and the event-name filter. The slot tests read before
 * setting, set once, try a second write and a null write, and race eight writers. RecordingWindow
 * is the handle they store.
 */
#include "shell/main_windows.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace orvana::shell {
namespace {

// Appends each emitted event with its payload under its own mutex.
class RecordingWindow : public WindowHandle {
 public:
  std::string_view label() const override { return "main"; }
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex);
    events.emplace_back(event, payload);
  }
  std::mutex mutex;
  std::vector<std::pair<std::string, Json>> events;
};

TEST(MainWindowSlot, EmptyUntilSetThenFixed) {
  MainWindowSlot slot;
  EXPECT_FALSE(slot.is_set());
  try {
    slot.get();
    FAIL() << "an empty slot was read";
  } catch (const std::logic_error& error) {
    // The exact message text is compared, so changing the thrown string breaks this test.
    EXPECT_STREQ(error.what(), "main_WINDOWS还没有设置!");
  }
  auto window = std::make_shared<RecordingWindow>();
  slot.set(window);
  EXPECT_EQ(&slot.get(), window.get());
  EXPECT_THROW(slot.set(std::make_shared<RecordingWindow>()), std::logic_error);
  EXPECT_EQ(&slot.get(), window.get()) << "a second write changes nothing";
  // A null window is refused even by an empty slot.
  EXPECT_THROW(MainWindowSlot().set(nullptr), std::logic_error);
}

TEST(MainWindowSlot, ConcurrentWritersLeaveExactlyOneWinner) {
  MainWindowSlot slot;
  std::atomic<int> winners{0};
  std::vector<std::jthread> writers;
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([&] {
      try {
        slot.set(std::make_shared<RecordingWindow>());
        ++winners;
      } catch (const std::logic_error&) {
      }
    });
  // Clearing the vector destroys each jthread, which joins it, so all writers have finished before
  // winners is read.
  writers.clear();
  EXPECT_EQ(winners, 1);
  EXPECT_TRUE(slot.is_set());
}

TEST(EventNames, LettersDigitsAndFourMarksOnly) {
  for (const char* name : {"show_about", "pluginConnect", "pdf_before_check", "updater://progress", "a-b/c:d_9"})
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  // Empty names, spaces, dots, non-ASCII letters, quotes and semicolons are refused; the accepted
  // set above is letters, digits and _ - / :.
  for (const char* name : {"", "show about", "x.y", "名字", "a\"b", "a;b"}) EXPECT_FALSE(is_valid_event_name(name)) << name;
}

}  // namespace
}  // namespace orvana::shell
