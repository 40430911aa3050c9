/*
 * A blocking WebSocket client for tests, built on Boost.Beast. A constructor connects and
 * completes the handshake on the caller's thread. start_reading then gives the stream to one
 * background thread running io_. That thread keeps one async read pending and appends each message
 * to frames_ under mutex_, notifying changed_. Sends, pings and close are posted to the same
 * thread through run_on_io, and the caller blocks until their handler runs. The waiting methods
 * sleep on changed_ with a time-out and read the shared frames_, last_pong_ and closed_.
 */
#include "ws_test_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <future>
#include <stdexcept>

namespace orvana::testing {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

WsTestClient::WsTestClient(const std::string& host, unsigned short port, const std::string& path, Decorate decorate)
    : ws_(io_) {
  // Connect and handshake are synchronous and run before the reader thread exists, so a failure
  // throws out of the constructor.
  beast::get_lowest_layer(ws_).connect(tcp::endpoint(net::ip::make_address(host), port));
  // Disabling Nagle's algorithm makes small test frames leave at once instead of being batched.
  beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
  // The decorator lets a test edit the upgrade request's headers; an empty function is skipped.
  if (decorate) ws_.set_option(websocket::stream_base::decorator(decorate));
  ws_.handshake(host + ":" + std::to_string(port), path);
  start_reading();
}

WsTestClient::WsTestClient(tcp::socket&& socket, const std::string& host_header, const std::string& path)
    : ws_(io_) {
  // The protocol is read before release(), which detaches the native handle. The handle is then
  // wrapped in a new socket bound to this client's io_, because the given socket may belong to
  // another io_context.
  const auto protocol = socket.local_endpoint().protocol();
  const auto handle = socket.release();
  beast::get_lowest_layer(ws_).socket() = tcp::socket(io_, protocol, handle);
  ws_.handshake(host_header, path);
  start_reading();
}

WsTestClient::~WsTestClient() {
  // Stopping io_ abandons the pending async_read so that run() returns; without it the thread
  // would never end and join would block.
  io_.stop();
  if (thread_.joinable()) thread_.join();
}

void WsTestClient::start_reading() {
  // Zero removes the message size limit, so large server messages are queued rather than failing
  // the read.
  ws_.read_message_max(0);
  // Control frames are reported during async_read, so this runs on the io thread; only pongs are
  // recorded.
  ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
    if (kind != websocket::frame_type::pong) return;
    std::lock_guard lock(mutex_);
    last_pong_ = std::string(payload);
    changed_.notify_all();
  });
  // The first read is posted before the thread starts so run() has work and does not return at
  // once.
  net::post(io_, [this] { read_loop(); });
  thread_ = std::thread([this] { io_.run(); });
}

void WsTestClient::read_loop() {
  // Each completion posts the next read, keeping exactly one read pending. Any error, including
  // the server closing, sets closed_ and ends the loop.
  ws_.async_read(buffer_, [this](beast::error_code error, std::size_t) {
    std::lock_guard lock(mutex_);
    if (error) {
      closed_ = true;
      changed_.notify_all();
      return;
    }
    frames_.push_back({beast::buffers_to_string(buffer_.data()), ws_.got_binary()});
    // The buffer is emptied so the next message does not append to this one.
    buffer_.consume(buffer_.size());
    changed_.notify_all();
    net::post(io_, [this] { read_loop(); });
  });
}

void WsTestClient::run_on_io(std::function<void(std::function<void()>)> operation) {
  std::promise<void> done;
  // The operation gets a callback that fulfils the promise. The caller waits up to 30 seconds and
  // throws runtime_error if it is not called.
  net::post(io_, [&] { operation([&] { done.set_value(); }); });
  if (done.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    throw std::runtime_error("WebSocket write timed out");
}

void WsTestClient::send_text(const std::string& text) {
  run_on_io([&](std::function<void()> finished) {
    // Text or binary mode is stream state shared by all writes, so it is set inside each write on
    // the io thread.
    ws_.text(true);
    ws_.async_write(net::buffer(text), [finished](beast::error_code, std::size_t) { finished(); });
  });
}

void WsTestClient::send_binary(const std::string& bytes) {
  run_on_io([&](std::function<void()> finished) {
    ws_.binary(true);
    ws_.async_write(net::buffer(bytes), [finished](beast::error_code, std::size_t) { finished(); });
  });
}

std::optional<std::string> WsTestClient::ping(const std::string& payload, std::chrono::milliseconds timeout) {
  {
    std::lock_guard lock(mutex_);
    // Cleared first so that a pong from an earlier ping cannot end this wait.
    last_pong_.reset();
  }
  run_on_io([&](std::function<void()> finished) {
    ws_.async_ping(websocket::ping_data(payload.c_str()), [finished](beast::error_code) { finished(); });
  });
  std::unique_lock lock(mutex_);
  // Returns on a pong or on closure; after a closure or time-out with no pong the result is
  // nullopt.
  changed_.wait_for(lock, timeout, [&] { return last_pong_.has_value() || closed_; });
  return last_pong_;
}

std::optional<ReceivedFrame> WsTestClient::next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Closure also ends the wait, so the empty check tells "closed with nothing queued" apart from a
  // frame. Frames queued before the close are still handed out in order.
  if (!changed_.wait_for(lock, timeout, [&] { return !frames_.empty() || closed_; }) || frames_.empty())
    return std::nullopt;
  auto frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

std::optional<std::string> WsTestClient::next_text(std::chrono::milliseconds timeout) {
  auto frame = next(timeout);
  if (!frame) return std::nullopt;
  // Returns the bytes of binary frames as well.
  return frame->bytes;
}

bool WsTestClient::quiet_for(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  // Only a queued frame counts, not a closure; a frame already waiting makes this false at once.
  return !changed_.wait_for(lock, time, [&] { return !frames_.empty(); });
}

bool WsTestClient::wait_closed(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return closed_; });
}

void WsTestClient::close() {
  run_on_io([&](std::function<void()> finished) {
    // The read loop sets closed_ later, when the server's reply ends the read.
    ws_.async_close(websocket::close_code::normal, [finished](beast::error_code) { finished(); });
  });
}

}  // namespace orvana::testing
