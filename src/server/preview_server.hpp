#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "event_emitter.hpp"
#include "hub.hpp"
#include "viewer_page_response.hpp"

namespace orvana::server {

class Listener;

// The viewer page served at "/", compiled into the program.
extern const std::string_view viewer_page;

// The live preview server: HTTP and WebSocket on one port, served by one
// worker thread per logical processor. Owns the hub that its sessions share.
class PreviewServer {
 public:
  explicit PreviewServer(EventEmitter& events, std::string_view page = viewer_page);
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  // Binds to "ADDRESS:PORT" (IPv4 or bracketed IPv6; port 0 picks a free one).
  // Throws std::system_error whose text names the address and the reason.
  void bind(std::string_view address);
  boost::asio::ip::tcp::endpoint local_endpoint() const;

  // Starts the worker threads and returns at once.
  void start();
  // Stops the workers and cuts every connection. The hub keeps its state.
  void stop();

  Hub& hub() { return hub_; }

 private:
  Hub hub_;
  ViewerPageResponse page_;
  // One io_context per worker thread.
  std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
  std::shared_ptr<Listener> listener_;
  std::vector<std::jthread> workers_;
};

// One worker per logical processor, 2 when the count cannot be read.
unsigned default_worker_count();

// Parses "ADDRESS:PORT"; throws std::invalid_argument with the text on error.
boost::asio::ip::tcp::endpoint parse_listen_address(std::string_view address);

}  // namespace orvana::server
