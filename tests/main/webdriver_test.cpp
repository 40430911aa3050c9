// Drives the real app's page through WebKitWebDriver (builds with
// ORVANA_WEBDRIVER=ON only): the app opens on the catalogue's route, the
// catalogue's header strip drags the window while its tabs stay clickable,
// and a plugin's heartbeat on the preview port reaches the page's listener as
// pluginConnect true.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <thread>

#include "app_process.hpp"
#include "webdriver_session.hpp"
#include "x_desktop.hpp"

namespace orvana::test {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

class WebDriven : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
    ASSERT_TRUE(wait_for([] { return port_free(kPreviewPort); }, 60s));
    home_ = per_test_folder("orvana-webdriver");
  }
  void TearDown() override {
    if (!home_.empty()) std::filesystem::remove_all(home_);
  }

  std::filesystem::path home_;
};

TEST_F(WebDriven, PluginHeartbeatReachesThePageAsPluginConnect) {
  WebDriverSession driver(ORVANA_APP, home_);
  ASSERT_TRUE(wait_for([] { return port_accepts(kPreviewPort); }, 30s));

  EXPECT_EQ(driver.execute("return [typeof window.__ORVANA__, typeof window.webkit?.messageHandlers?.orvana]"),
            Json::array({"object", "undefined"}));

  std::jthread plugin([](std::stop_token stop) {
    std::this_thread::sleep_for(1s);
    boost::asio::io_context context;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> socket(context);
    socket.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), kPreviewPort});
    socket.handshake("127.0.0.1:31028", "/");
    socket.write(boost::asio::buffer(std::string(R"({"action":"pluginHeart"})")));
    while (!stop.stop_requested()) std::this_thread::sleep_for(20ms);
  });
  const Json event = driver.execute_async(
      "const done = arguments[arguments.length - 1];"
      "window.__ORVANA__.listen('pluginConnect', (e) => done(e));");
  EXPECT_EQ(event["event"], "pluginConnect") << event.dump();
  EXPECT_EQ(event["windowLabel"], "main");
  EXPECT_EQ(event["payload"], true);
}

TEST_F(WebDriven, TheAppOpensOnTheCataloguePage) {
  WebDriverSession driver(ORVANA_APP, home_);
  EXPECT_TRUE(driver.find("//*[@data-tab]", 30s)) << "the catalogue's tab bar never showed";
  EXPECT_EQ(driver.execute("return [location.pathname, document.body.innerText.includes('页面不存在')]"),
            Json::array({"/", false}));
}

TEST_F(WebDriven, TheCatalogueHeaderDragsTheWindowAndItsTabsStayClickable) {
  WebDriverSession driver(ORVANA_APP, home_);
  ASSERT_TRUE(driver.find("//*[@data-tab]", 30s));
  // Signed in and past the availability check, so no dialog lies over the
  // page. The page may write its stored state back before the reload takes
  // it, so the sign-in is stored again until the reloaded page (the marker
  // gone) starts from it.
  const auto signed_in = [&] {
    driver.execute(
        "localStorage.setItem('app', JSON.stringify({ openid: 'e2e-openid', user: 'e2e', userImg: '', is_usability: false }));"
        "localStorage.setItem('usability', 'true');"
        "window.beforeReload = true;"
        "location.reload();");
    return wait_for(
        [&] {
          return driver.execute(
                     "return window.beforeReload === undefined && !!document.querySelector('[data-tab]') &&"
                     "  JSON.parse(localStorage.getItem('app') || '{}').openid === 'e2e-openid'") == true;
        },
        10s);
  };
  ASSERT_TRUE(signed_in() || signed_in() || signed_in()) << "the stored sign-in did not hold";
  EXPECT_EQ(driver.execute("return document.querySelector('.login-dialog')"), Json());

  const std::string window = find_window("--class orvana");
  ASSERT_FALSE(window.empty()) << "the app's window was not found";
  const auto start = window_position(window);
  ASSERT_GE(start.first, 0);

  // A press on the header strip, clear of its tabs and search box, moves the
  // window with the pointer.
  press_and_move(window, 500, 28);
  const auto moved = window_position(window);
  EXPECT_EQ(moved, std::pair(start.first + 120, start.second + 80)) << "the window did not follow the pointer";

  // A tab takes its click, and pressing on it or in the search box moves nothing.
  run("xdotool mousemove --window " + window + " 291 28 click 1");
  EXPECT_TRUE(wait_for(
      [&] { return driver.execute("return document.querySelector('[data-tab].current')?.textContent.trim()") == "推荐"; },
      10s))
      << "the tab did not take the click";
  for (const auto& [x, y] : {std::pair{291, 28}, std::pair{660, 28}}) {
    press_and_move(window, x, y);
    EXPECT_EQ(window_position(window), moved) << "a press at " << x << "," << y << " moved the window";
  }
}

}  // namespace
}  // namespace orvana::test
