#pragma once
// A WebKitWebDriver session on the real executable (test builds with
// ORVANA_WEBDRIVER=ON): starts the driver on a free port, opens a session
// that launches `binary` with per-test user folders, and speaks just the
// few WebDriver commands the tests need.
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "app_process.hpp"

namespace orvana::test {

class WebDriverSession {
 public:
  using Json = nlohmann::json;

  // The app inherits this process's environment through the driver, so the
  // user folders are pointed at `home` here.
  WebDriverSession(const std::string& binary, const std::filesystem::path& home) {
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    const unsigned short port = free_port();
    driver_ = "http://127.0.0.1:" + std::to_string(port);
    driver_pid_ = ::fork();
    if (driver_pid_ == 0) {
      ::execlp("WebKitWebDriver", "WebKitWebDriver", ("--port=" + std::to_string(port)).c_str(), nullptr);
      ::_exit(127);
    }
    if (!wait_for([&] { return port_accepts(port); }, std::chrono::seconds(20)))
      throw std::runtime_error("WebKitWebDriver did not start on port " + std::to_string(port));
    const Json session = request(
        "POST", driver_ + "/session",
        {{"capabilities",
          {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", Json::array()}}}}}}}});
    id_ = session["value"].value("sessionId", "");
    if (id_.empty()) throw std::runtime_error("no WebDriver session: " + session.dump());
  }

  ~WebDriverSession() {
    if (!id_.empty()) request("DELETE", url(""));
    ::kill(driver_pid_, SIGTERM);
    ::waitpid(driver_pid_, nullptr, 0);
  }

  WebDriverSession(const WebDriverSession&) = delete;
  WebDriverSession& operator=(const WebDriverSession&) = delete;

  // The script's return value (WebDriver's "value").
  Json execute(const std::string& script, Json args = Json::array()) {
    return request("POST", url("/execute/sync"), {{"script", script}, {"args", std::move(args)}})["value"];
  }
  // The value the script passes to its last argument, the completion callback.
  Json execute_async(const std::string& script, Json args = Json::array()) {
    return request("POST", url("/execute/async"), {{"script", script}, {"args", std::move(args)}})["value"];
  }

  // The first element matching `xpath`, polled until `timeout`.
  std::optional<std::string> find(const std::string& xpath, std::chrono::milliseconds timeout) {
    std::optional<std::string> element;
    wait_for(
        [&] {
          const Json answer = request("POST", url("/element"), {{"using", "xpath"}, {"value", xpath}})["value"];
          if (answer.is_object() && answer.contains(kElementKey)) element = answer[kElementKey].get<std::string>();
          return element.has_value();
        },
        timeout);
    return element;
  }

  // A real pointer click through the driver; the answer's "value" is null on success.
  Json click(const std::string& element) { return request("POST", url("/element/" + element + "/click"), Json::object()); }

  static unsigned short free_port() {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
  }

 private:
  static constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

  std::string url(const std::string& path) const { return driver_ + "/session/" + id_ + path; }

  static std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  }

  static Json request(const char* method, const std::string& url, const Json& body = nullptr) {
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
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    Json parsed = Json::parse(answer, nullptr, false);
    // A failed exchange reads as a WebDriver error, so callers look at "value" only.
    if (result != CURLE_OK || !parsed.is_object())
      return {{"value", {{"error", "no answer"}, {"message", std::string(curl_easy_strerror(result)) + ": " + answer}}}};
    return parsed;
  }

  std::string driver_;
  pid_t driver_pid_ = -1;
  std::string id_;
};

}  // namespace orvana::test
