/*
 * Serves one TCP connection as HTTP/1.x with asynchronous Boost.Asio and Beast operations. run
 * starts read_request on the stream's executor, and each completed read goes to route. route
 * answers /img/ with a picture or an error, hands WebSocket upgrades to a PreviewSession, serves
 * the viewer page at / and answers 404 to everything else. Every handler holds a shared_ptr to the
 * session, so the session lives while an operation is pending. After each write, on_write reads
 * the next request or closes.
 */
#include "http_session.hpp"

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <sys/socket.h>
#include <sys/sendfile.h>

#include <cerrno>
#include <chrono>
#include <sstream>

#include "image_endpoint.hpp"
#include "origin_check.hpp"
#include "preview_session.hpp"

namespace orvana::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

// Idle time allowed between requests and for one request to arrive.
constexpr auto kRequestTimeout = std::chrono::seconds(5);
// A peer that takes longer than this to accept a picture's bytes is dropped.
constexpr auto kSendTimeout = std::chrono::seconds(30);
// Requests to this server carry no meaningful body.
constexpr std::size_t kRequestBodyLimit = 1024 * 1024;

std::string new_connection_id() {
  // One generator per thread, so ids can be drawn on any worker without locking.
  thread_local boost::uuids::random_generator generate;
  return boost::uuids::to_string(generate());
}

// "/img/?a=1" gives "/img/"; a target without '?' is returned whole.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

// Returns an empty view when the target has no '?'.
std::string_view query_of(std::string_view target) {
  const auto mark = target.find('?');
  return mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
}

// The header test is exact on purpose: only the value "websocket", byte for
// byte, asks for an upgrade; anything else is an ordinary request.
bool asks_for_websocket(const http::request<http::string_body>& request) {
  const auto found = request.find(http::field::upgrade);
  return found != request.end() && found->value() == "websocket";
}

template <class Body>
void finish(http::response<Body>& response, const http::request<http::string_body>& request) {
  // prepare_payload sets Content-Length from the body, so for HEAD the body is emptied only
  // afterwards and the header still states the full length.
  response.keep_alive(request.keep_alive());
  response.prepare_payload();
  if (request.method() == http::verb::head) response.body() = {};  // headers only, length kept
}

http::response<http::string_body> to_response(HttpAnswer answer,
                                              const http::request<http::string_body>& request) {
  // The numeric status is cast straight to Beast's enum; the HTTP version is copied from the
  // request.
  http::response<http::string_body> response{static_cast<http::status>(answer.status), request.version()};
  if (!answer.content_type.empty()) response.set(http::field::content_type, answer.content_type);
  response.body() = std::move(answer.body);
  finish(response, request);
  return response;
}

}  // namespace

HttpSession::HttpSession(HttpSocket&& socket, Hub& hub, const ViewerPageResponse& viewer_page)
    : stream_(std::move(socket)), hub_(hub), viewer_page_(viewer_page) {
  beast::error_code ignored;
  // If the peer address cannot be read, peer_ stays default-constructed instead of throwing.
  peer_ = stream_.socket().remote_endpoint(ignored).address();
}

void HttpSession::run() {
  // Starts on the stream's executor, where every later handler also runs.
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_request(); });
}

void HttpSession::read_request() {
  // A Beast parser handles one message, so each request on the connection gets a fresh one.
  parser_.emplace();
  parser_->body_limit(kRequestBodyLimit);
  // Each request gets its own 5-second limit; a timeout completes the read with an error, which
  // closes the connection.
  stream_.expires_after(kRequestTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                     self->on_read(error, bytes);
                   });
}

void HttpSession::on_read(beast::error_code error, std::size_t) {
  if (error) {
    close();
    return;
  }
  // release moves the request out; the parser is replaced on the next read.
  route(parser_->release());
}

void HttpSession::route(http::request<http::string_body>&& request) {
  const std::string_view target = request.target();
  const auto path = path_of(target);

  // This is tested before the upgrade header, so a WebSocket request for /img/ is answered as a
  // picture request.
  if (path == "/img/") {
    auto reply = open_image_request(query_of(target), hub_.image_folder());
    if (auto* answer = std::get_if<HttpAnswer>(&reply))
      send(to_response(std::move(*answer), request));
    else
      send_picture(std::get<PictureFile>(std::move(reply)), request);
    return;
  }
  if (asks_for_websocket(request)) {
    const auto origin = request.find(http::field::origin);
    // A request without an Origin header passes. Only a cross-site origin is refused, and that
    // refusal closes the connection.
    if (origin != request.end() && is_cross_site_origin(origin->value(), request[http::field::host])) {
      auto answer = to_response({403, kPlainText, "WebSocket connections from other sites are refused"}, request);
      answer.keep_alive(false);
      send(std::move(answer));
      return;
    }
    // The timeout is cleared before the socket leaves the stream, so it cannot fire on the
    // released socket.
    stream_.expires_never();
    // The session stays on this worker, behind a strand of its own.
    auto plain = stream_.release_socket();
    const auto protocol = plain.local_endpoint().protocol();
    SessionSocket socket(net::make_strand(plain.get_executor()), protocol, plain.release());
    // The request already read is passed on, and the new session now owns the socket. This
    // HttpSession ends once its last handler returns.
    std::make_shared<PreviewSession>(std::move(socket), hub_, new_connection_id(), peer_)->run(std::move(request));
    return;
  }
  if (path == "/") {
    // The prepared header is sent unchanged, so only HTTP/1.1 keep-alive requests other than HEAD
    // take this path. Other requests go through finish, which matches the header to the request.
    if (request.version() == 11 && request.keep_alive() && request.method() != http::verb::head) {
      // The common case goes out as prepared bytes, without the serializer.
      const std::array<net::const_buffer, 2> answer{net::buffer(viewer_page_.header), net::buffer(viewer_page_.body)};
      net::async_write(stream_, answer, [self = shared_from_this()](beast::error_code error, std::size_t) {
        // keep_alive is true because only keep-alive requests reach this path.
        self->on_write(true, error);
      });
      return;
    }
    http::response<http::span_body<const char>> page{http::status::ok, request.version()};
    page.set(http::field::content_type, "text/html");
    // span_body points into viewer_page_ without copying, so the page must outlive every session.
    page.body() = {viewer_page_.body.data(), viewer_page_.body.size()};
    finish(page, request);
    send(std::move(page));
    return;
  }
  send(to_response({404, "", "404 Not Found"}, request));
}

template <class Response>
void HttpSession::send(Response&& response) {
  // async_write needs the response until it completes, so it lives on the heap and in
  // response_in_flight_ until on_write.
  auto message = std::make_shared<std::decay_t<Response>>(std::forward<Response>(response));
  response_in_flight_ = message;
  const bool keep_alive = message->keep_alive();
  http::async_write(stream_, *message,
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      self->on_write(keep_alive, error);
                    });
}

void HttpSession::on_write(bool keep_alive, beast::error_code error) {
  // Drops the finished response before the next read or the close.
  response_in_flight_.reset();
  if (error || !keep_alive) {
    close();
    return;
  }
  read_request();
}

// The header is sent with MSG_MORE so the kernel holds it back for the bytes,
// which follow straight from the page cache with sendfile, as many as the file
// held when it was opened; both leave in full-sized segments.
void HttpSession::send_picture(PictureFile&& file, const http::request<http::string_body>& request) {
  // Remembered so the connection can be kept or closed once sendfile finishes, long after the
  // request is gone.
  keep_alive_after_picture_ = request.keep_alive();
  // Clears any deadline left from an earlier picture, so a stall in this transfer gets a fresh 30
  // seconds.
  send_deadline_.reset();
  std::string header = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(file.size()) +
                       (keep_alive_after_picture_ ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
  // HEAD and non-1.1 requests get a header from Beast. HEAD ends there with no bytes, while an
  // HTTP/1.0 GET replaces the hand-built header and continues below.
  if (request.version() != 11 || request.method() == http::verb::head) {
    // Rare forms take the general writer.
    http::response<http::empty_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, "image/png");
    response.content_length(file.size());
    response.keep_alive(keep_alive_after_picture_);
    if (request.method() == http::verb::head) {
      send(std::move(response));
      return;
    }
    std::ostringstream text;
    text << response.base();
    header = text.str();
  }
  picture_.emplace(std::move(file));
  picture_sent_ = 0;
  // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
  const ssize_t sent =
      ::send(stream_.socket().native_handle(), header.data(), header.size(), MSG_MORE | MSG_NOSIGNAL);
  if (sent == static_cast<ssize_t>(header.size())) {
    send_picture_bytes();
    return;
  }
  // EAGAIN or EINTR means nothing was sent, so the whole header goes through async_write below.
  if (sent < 0 && errno != EAGAIN && errno != EINTR) {
    picture_.reset();
    close();
    return;
  }
  // The socket took only part of the header: write the rest, then the bytes.
  auto rest = std::make_shared<std::string>(header.substr(sent > 0 ? static_cast<std::size_t>(sent) : 0));
  // The rest of the header is held by a shared_ptr captured in the handler, so the buffer outlives
  // the asynchronous write.
  net::async_write(stream_, net::buffer(*rest), [self = shared_from_this(), rest](beast::error_code error, std::size_t) {
    if (error) {
      self->picture_.reset();
      self->close();
      return;
    }
    self->send_picture_bytes();
  });
}

void HttpSession::send_picture_bytes() {
  const int socket = stream_.socket().native_handle();
  while (picture_sent_ < picture_->size()) {
    // sendfile advances only this local copy of the offset; progress is tracked in picture_sent_.
    off_t offset = static_cast<off_t>(picture_sent_);
    // At most 1 MiB per call: a 3.5 MiB picture takes four calls if the socket keeps up.
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(picture_->size() - picture_sent_, 1 << 20));
    const ssize_t sent = ::sendfile(socket, picture_->fd(), &offset, chunk);
    if (sent > 0) {
      picture_sent_ += static_cast<std::uint64_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      // Retried at once, since nothing was sent.
      continue;
    } else if (sent < 0 && errno == EAGAIN) {
      wait_until_writable();
      return;
    } else {
      // The file shrank or failed under us: the promised length cannot be met.
      picture_.reset();
      close();
      return;
    }
  }
  picture_.reset();
  send_deadline_.reset();  // cancels the deadline's wait
  // Completion takes the same path as a Beast write: the next request, or a close.
  on_write(keep_alive_after_picture_, {});
}

void HttpSession::wait_until_writable() {
  // The deadline is armed once per picture and not renewed by later waits, so 30 seconds bound the
  // whole stalled remainder of the transfer.
  if (!send_deadline_) {
    send_deadline_.emplace(stream_.get_executor());
    send_deadline_->expires_after(kSendTimeout);
    send_deadline_->async_wait([self = shared_from_this()](beast::error_code error) {
      // Resetting send_deadline_ cancels the wait with an error, and a finished picture clears
      // picture_, so neither case closes the connection.
      if (!error && self->picture_) self->close();
    });
  }
  stream_.socket().async_wait(net::socket_base::wait_write, [self = shared_from_this()](beast::error_code error) {
    // An error, or a picture already dropped, ends the connection.
    if (error || !self->picture_) return self->close();
    self->send_picture_bytes();
  });
}

void HttpSession::close() {
  beast::error_code ignored;
  // Shutting down the send side before closing lets the peer see an orderly end. Both errors are
  // ignored because the connection is over either way.
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace orvana::server
