// Drives the real app's page through WebKitWebDriver (builds with
// ORVANA_WEBDRIVER=ON only): a plugin's heartbeat on the preview port reaches
// the page's listener as pluginConnect true.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

#include "app_process.hpp"

namespace orvana::test {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

Json request(const char* method, const std::string& url, const Json& body = nullptr) {
  CURL* curl = curl_easy_init();
  std::string answer;
  const std::string text = body.is_null() ? "" : body.dump();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (!body.is_null()) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 90L);
  curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return Json::parse(answer, nullptr, false);
}

unsigned short free_port() {
  boost::asio::io_context context;
  boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

TEST(WebDriven, PluginHeartbeatReachesThePageAsPluginConnect) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
  ASSERT_TRUE(wait_for([] { return port_free(kPreviewPort); }, 60s));
  const auto home = std::filesystem::temp_directory_path() / ("orvana-webdriver-" + std::to_string(::getpid()));
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  const unsigned short port = free_port();
  const std::string driver = "http://127.0.0.1:" + std::to_string(port);
  const pid_t driver_pid = fork();
  if (driver_pid == 0) {
    execlp("WebKitWebDriver", "WebKitWebDriver", ("--port=" + std::to_string(port)).c_str(), nullptr);
    _exit(127);
  }
  ASSERT_TRUE(wait_for([&] { return port_accepts(port); }, 20s));

  const Json session = request(
      "POST", driver + "/session",
      {{"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", ORVANA_APP}, {"args", Json::array()}}}}}}}});
  const std::string id = session["value"].value("sessionId", "");
  ASSERT_FALSE(id.empty()) << session.dump();
  ASSERT_TRUE(wait_for([] { return port_accepts(kPreviewPort); }, 30s));

  const Json world = request("POST", driver + "/session/" + id + "/execute/sync",
                             {{"script", "return [typeof window.__ORVANA__, typeof window.webkit?.messageHandlers?.orvana]"},
                              {"args", Json::array()}});
  EXPECT_EQ(world["value"], Json::array({"object", "undefined"})) << world.dump();

  std::jthread plugin([](std::stop_token stop) {
    std::this_thread::sleep_for(1s);
    boost::asio::io_context context;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> socket(context);
    socket.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), kPreviewPort});
    socket.handshake("127.0.0.1:31028", "/");
    socket.write(boost::asio::buffer(std::string(R"({"action":"pluginHeart"})")));
    while (!stop.stop_requested()) std::this_thread::sleep_for(20ms);
  });
  const Json event = request(
      "POST", driver + "/session/" + id + "/execute/async",
      {{"script", "const done = arguments[arguments.length - 1];"
                  "window.__ORVANA__.listen('pluginConnect', (e) => done(e));"},
       {"args", Json::array()}});
  EXPECT_EQ(event["value"]["event"], "pluginConnect") << event.dump();
  EXPECT_EQ(event["value"]["windowLabel"], "main");
  EXPECT_EQ(event["value"]["payload"], true);

  plugin = {};
  request("DELETE", driver + "/session/" + id);
  kill(driver_pid, SIGTERM);
  waitpid(driver_pid, nullptr, 0);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace orvana::test
