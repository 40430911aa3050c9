/*
 * Tests build_app_menu, handle_menu and app_config. RecordingWindow stands in for the main window
 * by storing each emitted event, and record_exit stores the status handle_menu would exit with in
 * a global. The tests can then check emits and exits without a real window or an ending process.
 */
#include "main/app_menu.hpp"

#include <gtest/gtest.h>

#include "main/app_config.hpp"

namespace orvana::app {
namespace {

class RecordingWindow : public shell::WindowHandle {
 public:
  std::string_view label() const override { return "main"; }
  void emit(std::string_view event, const shell::Json& payload) override { events.emplace_back(event, payload); }
  std::vector<std::pair<std::string, shell::Json>> events;
};

// -1 means no exit; reset before use, since it is shared by every test.
int exit_status = -1;
void record_exit(int status) { exit_status = status; }

TEST(AppMenu, OneSubmenuWithAboutSeparatorQuitAndNoShortcuts) {
  const shell::AppMenu menu = build_app_menu();
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].title, "Quill Harbor");
  ASSERT_EQ(menu[0].entries.size(), 3u);
  EXPECT_EQ(menu[0].entries[0].id, "about");
  EXPECT_EQ(menu[0].entries[0].label, "关于");
  // An empty id marks the separator.
  EXPECT_TRUE(menu[0].entries[1].id.empty()) << "separator";
  EXPECT_EQ(menu[0].entries[2].id, "quit");
  EXPECT_EQ(menu[0].entries[2].label, "退出");
  // An underscore is the mnemonic marker.
  for (const auto& entry : menu[0].entries) EXPECT_EQ(entry.label.find('_'), std::string::npos) << "no mnemonic";
}

TEST(MenuHandler, AboutEmitsAnEmptyTextEachTimeQuitExitsZeroOthersNothing) {
  shell::MainWindowSlot slot;
  auto window = std::make_shared<RecordingWindow>();
  slot.set(window);
  exit_status = -1;
  // Ids match case-exactly: "About" and "" emit nothing.
  handle_menu("about", slot, &record_exit);
  handle_menu("about", slot, &record_exit);
  handle_menu("About", slot, &record_exit);
  handle_menu("", slot, &record_exit);
  ASSERT_EQ(window->events.size(), 2u);
  for (const auto& [event, payload] : window->events) {
    EXPECT_EQ(event, "show_about");
    // The payload is an empty string, not null.
    EXPECT_EQ(payload, shell::Json(""));
  }
  // "about" never exits.
  EXPECT_EQ(exit_status, -1);
  handle_menu("quit", slot, &record_exit);
  EXPECT_EQ(exit_status, 0);
}

// With no window set, handle_menu must throw logic_error with this exact text; FAIL catches a call
// that returns.
TEST(MenuHandler, AboutBeforeTheSlotIsFilledIsAnInternalError) {
  shell::MainWindowSlot empty;
  try {
    handle_menu("about", empty, &record_exit);
    FAIL() << "emitted without a window";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "main_WINDOWS还没有设置!");
  }
}

TEST(AppConfig, IdentityWindowAndTheTwoInstallerCommands) {
  const shell::ShellConfig config = app_config();
  EXPECT_EQ(config.product_name, "Orvana");
  EXPECT_EQ(config.identifier, "com.tamsel.orvana");
  EXPECT_EQ(config.window.label, "main");
  EXPECT_EQ(config.window.page, "index.html");
  EXPECT_EQ(config.window.title, "");
  EXPECT_EQ(config.window.width, 800);
  EXPECT_EQ(config.window.height, 600);
  EXPECT_TRUE(config.window.resizable);
  EXPECT_TRUE(config.window.transparent);
  EXPECT_EQ(config.facilities.app_version, "4.0.0");
  ASSERT_EQ(config.facilities.shell_programs.size(), 2u);
  // Each key is looked up with at, which throws if it is absent.
  EXPECT_EQ(config.facilities.shell_programs.at("upia-mac"),
            "/Library/Application Support/Adobe/Adobe Desktop Common/RemoteComponents/UPI/UnifiedPluginInstallerAgent/"
            "UnifiedPluginInstallerAgent.app/Contents/MacOS/UnifiedPluginInstallerAgent");
  EXPECT_EQ(config.facilities.shell_programs.at("upia-win"),
            "C:/Program Files/Common Files/Adobe/Adobe Desktop Common/RemoteComponents/UPI/"
            "UnifiedPluginInstallerAgent/UnifiedPluginInstallerAgent.exe");
  // Only the scheme and the file name at the end are fixed.
  EXPECT_TRUE(config.facilities.updater.endpoint.starts_with("https://"));
  EXPECT_TRUE(config.facilities.updater.endpoint.ends_with("/update_json/orvana.json"));
  ASSERT_NE(config.assets, nullptr);
  // The bundled assets must include the page the window loads, looked up with a leading slash.
  EXPECT_NE(shell::find_asset(*config.assets, "/index.html"), nullptr);
}

}  // namespace
}  // namespace orvana::app
