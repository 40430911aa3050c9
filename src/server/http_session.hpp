#pragma once
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>
#include <string_view>

#include "hub.hpp"
#include "socket_types.hpp"
#include "viewer_page_response.hpp"
#include "image_endpoint.hpp"

namespace orvana::server {

// One plain HTTP connection: reads requests one after the other and answers
// each by route, until the peer leaves, stays idle too long or asks for a
// WebSocket, at which point the connection is handed to a PreviewSession.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(HttpSocket&& socket, Hub& hub, const ViewerPageResponse& viewer_page);
  void run();

 private:
  void read_request();
  void on_read(boost::beast::error_code error, std::size_t bytes);
  void route(boost::beast::http::request<boost::beast::http::string_body>&& request);
  template <class Response>
  void send(Response&& response);
  void on_write(bool keep_alive, boost::beast::error_code error);
  void send_picture(PictureFile&& file, const boost::beast::http::request<boost::beast::http::string_body>& request);
  void send_picture_bytes();
  void wait_until_writable();
  void close();

  HttpStream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<void> response_in_flight_;
  // The picture whose bytes are being sent after its header.
  std::optional<PictureFile> picture_;
  std::uint64_t picture_sent_ = 0;
  bool keep_alive_after_picture_ = false;
  std::optional<boost::asio::basic_waitable_timer<std::chrono::steady_clock,
                                                  boost::asio::wait_traits<std::chrono::steady_clock>, Executor>>
      send_deadline_;
  Hub& hub_;
  const ViewerPageResponse& viewer_page_;
  boost::asio::ip::address peer_;
};

}  // namespace orvana::server
