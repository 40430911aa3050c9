// Drives the real app's page through WebKitWebDriver (builds with
// ORVANA_WEBDRIVER=ON only): a plugin's heartbeat on the preview port reaches
// the page's listener as pluginConnect true.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <thread>

#include "app_process.hpp"
#include "webdriver_session.hpp"

namespace orvana::test {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

TEST(WebDriven, PluginHeartbeatReachesThePageAsPluginConnect) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
  ASSERT_TRUE(wait_for([] { return port_free(kPreviewPort); }, 60s));
  const auto home = std::filesystem::temp_directory_path() / ("orvana-webdriver-" + std::to_string(::getpid()));
  {
    WebDriverSession driver(ORVANA_APP, home);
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
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace orvana::test
