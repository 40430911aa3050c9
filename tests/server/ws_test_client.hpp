#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvana::testing {

struct ReceivedFrame {
  std::string bytes;
  bool binary = false;
};

// A WebSocket client for tests. A background thread reads continuously and
// queues what arrives, so a test can wait for the next frame with a time-out
// or check that nothing arrived.
class WsTestClient {
 public:
  using Decorate = std::function<void(boost::beast::websocket::request_type&)>;

  // Connects to host:port and completes the handshake on `path`; throws on failure.
  WsTestClient(const std::string& host, unsigned short port, const std::string& path = "/",
               Decorate decorate = {});
  // Same, over a socket that was already connected (e.g. from another network namespace).
  WsTestClient(boost::asio::ip::tcp::socket&& socket, const std::string& host_header, const std::string& path = "/");
  ~WsTestClient();

  void send_text(const std::string& text);
  void send_binary(const std::string& bytes);
  // Sends a ping and waits for the matching pong; returns the pong's payload.
  std::optional<std::string> ping(const std::string& payload,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

  std::optional<ReceivedFrame> next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  std::optional<std::string> next_text(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // True when nothing arrives within the time.
  bool quiet_for(std::chrono::milliseconds time = std::chrono::milliseconds(300));
  // True once the server has closed the connection.
  bool wait_closed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void close();

 private:
  void start_reading();
  void read_loop();
  void run_on_io(std::function<void(std::function<void()>)> operation);

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ReceivedFrame> frames_;
  std::optional<std::string> last_pong_;
  bool closed_ = false;
};

}  // namespace orvana::testing
