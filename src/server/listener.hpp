#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <memory>
#include <vector>
#include <string_view>

#include "hub.hpp"
#include "socket_types.hpp"
#include "viewer_page_response.hpp"

namespace orvana::server {

// Accepts connections and hands them to the workers in turn: each connection,
// and the WebSocket session it may become, lives on one worker thread.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Opens, binds and listens; throws std::system_error naming the address.
  Listener(std::vector<std::unique_ptr<boost::asio::io_context>>& workers,
           const boost::asio::ip::tcp::endpoint& endpoint, Hub& hub, const ViewerPageResponse& viewer_page);
  void run();
  boost::asio::ip::tcp::endpoint local_endpoint() const { return acceptor_.local_endpoint(); }

 private:
  void accept_next();
  void on_accept(boost::beast::error_code error, HttpSocket socket);

  std::vector<std::unique_ptr<boost::asio::io_context>>& workers_;
  std::size_t next_worker_ = 0;
  Acceptor acceptor_;
  boost::asio::basic_waitable_timer<std::chrono::steady_clock, boost::asio::wait_traits<std::chrono::steady_clock>, Executor> retry_timer_;
  Hub& hub_;
  const ViewerPageResponse& viewer_page_;
};

}  // namespace orvana::server
