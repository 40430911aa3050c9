#include "http_session.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <chrono>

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
// Requests to this server carry no meaningful body.
constexpr std::size_t kRequestBodyLimit = 1024 * 1024;

std::string new_connection_id() {
  thread_local boost::uuids::random_generator generate;
  return boost::uuids::to_string(generate());
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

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
  response.keep_alive(request.keep_alive());
  response.prepare_payload();
  if (request.method() == http::verb::head) response.body() = {};  // headers only, length kept
}

http::response<http::string_body> to_response(HttpAnswer answer,
                                              const http::request<http::string_body>& request) {
  http::response<http::string_body> response{static_cast<http::status>(answer.status), request.version()};
  if (!answer.content_type.empty()) response.set(http::field::content_type, answer.content_type);
  response.body() = std::move(answer.body);
  finish(response, request);
  return response;
}

}  // namespace

HttpSession::HttpSession(net::ip::tcp::socket&& socket, Hub& hub, std::string_view viewer_page)
    : stream_(std::move(socket)), hub_(hub), viewer_page_(viewer_page) {
  beast::error_code ignored;
  peer_ = stream_.socket().remote_endpoint(ignored).address();
}

void HttpSession::run() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_request(); });
}

void HttpSession::read_request() {
  parser_.emplace();
  parser_->body_limit(kRequestBodyLimit);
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
  route(parser_->release());
}

void HttpSession::route(http::request<http::string_body>&& request) {
  const std::string_view target = request.target();
  const auto path = path_of(target);

  if (path == "/img/") {
    send(to_response(answer_image_request(query_of(target), hub_.image_folder()), request));
    return;
  }
  if (asks_for_websocket(request)) {
    const auto origin = request.find(http::field::origin);
    if (origin != request.end() && is_cross_site_origin(origin->value(), request[http::field::host])) {
      auto answer = to_response({403, kPlainText, "WebSocket connections from other sites are refused"}, request);
      answer.keep_alive(false);
      send(std::move(answer));
      return;
    }
    stream_.expires_never();
    std::make_shared<PreviewSession>(stream_.release_socket(), hub_, new_connection_id(), peer_)
        ->run(std::move(request));
    return;
  }
  if (path == "/") {
    http::response<http::span_body<const char>> page{http::status::ok, request.version()};
    page.set(http::field::content_type, "text/html");
    page.body() = {viewer_page_.data(), viewer_page_.size()};
    finish(page, request);
    send(std::move(page));
    return;
  }
  send(to_response({404, "", "404 Not Found"}, request));
}

template <class Response>
void HttpSession::send(Response&& response) {
  auto message = std::make_shared<std::decay_t<Response>>(std::forward<Response>(response));
  response_in_flight_ = message;
  const bool keep_alive = message->keep_alive();
  http::async_write(stream_, *message,
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      self->on_write(keep_alive, error);
                    });
}

void HttpSession::on_write(bool keep_alive, beast::error_code error) {
  response_in_flight_.reset();
  if (error || !keep_alive) {
    close();
    return;
  }
  read_request();
}

void HttpSession::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace orvana::server
