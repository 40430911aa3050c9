// The real orvana executable under a virtual display.
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "app_process.hpp"
#include "x_desktop.hpp"

namespace orvana::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RealApp : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
    home_ = per_test_folder("orvana-e2e");
  }
  void TearDown() override { fs::remove_all(home_); }

  // Starts the app once port 31028 is free. Other suites use the port for a
  // moment too, so a start that loses the port to them is tried again.
  std::unique_ptr<AppProcess> start_app(const std::string& name = "first") {
    const auto deadline = std::chrono::steady_clock::now() + 100s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!wait_for([] { return port_free(kPreviewPort); }, 60s)) break;
      auto app = std::make_unique<AppProcess>(ORVANA_APP, home_ / name);
      if (wait_for([&] { return port_accepts(kPreviewPort) || !app->running(); }, 30s) && app->running()) return app;
      if (app->running()) break;  // up but not listening: no point in retrying
    }
    ADD_FAILURE() << "the app could not take port 31028";
    return nullptr;
  }

  // The app's top-level window, once it is mapped.
  std::string window_of(const AppProcess& app) {
    std::string id;
    wait_for(
        [&] {
          id = find_window("--pid " + std::to_string(app.pid()));
          return !id.empty();
        },
        30s);
    return id;
  }

  // Opens the menu bar with F10 and picks the n-th entry of "Quill Harbor".
  void choose_menu_entry(const std::string& window, int downs) {
    run("xdotool mousemove --window " + window + " 400 300 windowfocus --sync " + window + " key F10");
    std::this_thread::sleep_for(500ms);
    std::string keys;
    for (int i = 0; i < downs; ++i) keys += " Down";
    run("xdotool key" + keys + " Return");
  }

  fs::path home_;
};

TEST_F(RealApp, WindowAppearsAndShowsThePage) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const std::string window = window_of(*app);
  ASSERT_FALSE(window.empty()) << "no window appeared";
  // 800 × 600 of content, plus the few pixels of the frame the window draws itself.
  const std::string geometry = run("xdotool getwindowgeometry " + window);
  int width = 0, height = 0;
  const auto at = geometry.find("Geometry: ");
  ASSERT_NE(at, std::string::npos) << geometry;
  ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height), 2) << geometry;
  EXPECT_GE(width, 800);
  EXPECT_LE(width, 830) << geometry;
  EXPECT_GE(height, 600);
  EXPECT_LE(height, 630) << geometry;

  // The page has drawn once the area below the title bar holds more than a
  // handful of colours (text and pictures), not just a backdrop.
  const fs::path shot = fs::path(ORVANA_SCREENSHOT_DIR) / "orvana-window.png";
  std::string colours;
  wait_for(
      [&] {
        run("import -window root " + shot.string() + " 2>/dev/null");
        colours = run("convert " + shot.string() + " -crop 760x480+20+80 +repage -format %k info: 2>/dev/null");
        return std::atoi(colours.c_str()) > 50;
      },
      90s);
  EXPECT_GT(std::atoi(colours.c_str()), 50) << "screenshot looks blank: " << shot;
  EXPECT_TRUE(app->running()) << app->error_output();
}

TEST_F(RealApp, SecondInstanceExitsWithTheBindError) {
  auto first = start_app();
  ASSERT_TRUE(first);
  AppProcess second(ORVANA_APP, home_ / "second");
  const auto status = second.exit_status(60s);
  ASSERT_TRUE(status.has_value()) << "the second instance kept running";
  EXPECT_NE(*status, 0);
  const std::string error = second.error_output();
  EXPECT_NE(error.find("error while running the Orvana application"), std::string::npos) << error;
  EXPECT_NE(error.find("31028"), std::string::npos) << error;
  EXPECT_TRUE(first->running());
}

TEST_F(RealApp, QuitFromTheMenuExitsZeroWithAViewerConnected) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const std::string window = window_of(*app);
  ASSERT_FALSE(window.empty());

  boost::asio::io_context context;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> viewer(context);
  viewer.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), kPreviewPort});
  viewer.handshake("127.0.0.1:31028", "/");

  choose_menu_entry(window, 1);  // "关于": the app keeps running
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(app->running()) << app->error_output();

  choose_menu_entry(window, 2);  // "退出"
  const auto status = app->exit_status(20s);
  ASSERT_TRUE(status.has_value()) << "quit did not end the app";
  EXPECT_EQ(*status, 0) << app->error_output();
}

TEST_F(RealApp, ClosingTheWindowEndsTheAppWithStatusZero) {
  auto app = start_app();
  ASSERT_TRUE(app);
  const std::string window = window_of(*app);
  ASSERT_FALSE(window.empty());
  // The close button is the first of the window buttons, at the top left.
  run("xdotool mousemove --window " + window + " 25 20 click 1");
  const auto status = app->exit_status(20s);
  ASSERT_TRUE(status.has_value()) << "closing the window did not end the app";
  EXPECT_EQ(*status, 0) << app->error_output();
}

}  // namespace
}  // namespace orvana::test
