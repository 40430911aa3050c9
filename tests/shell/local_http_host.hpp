/*
 * Serves fixed bodies from a background thread, so tests can exercise real HTTP code without
 * leaving the machine. The constructor binds an ephemeral port and starts the serving thread. put
 * fills the shared path table under a mutex while that thread reads it, and url builds addresses
 * from the bound port. Destruction requests a stop, pokes the listener with a connection and
 * joins, so the thread ends before any member is torn down.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: answers GET requests from a
// table of paths, 404 otherwise, one connection at a time.
#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace orvana::test {

class LocalHttpHost {
 public:
  // Port 0 lets the system choose a free port; url reads the real one back from the acceptor.
  LocalHttpHost() : acceptor_(context_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
  }
  ~LocalHttpHost() {
    thread_.request_stop();
    // Wake the blocked accept so the thread sees the stop request.
    {
      boost::system::error_code ignored;
      boost::asio::ip::tcp::socket wake(context_);
      // The wake connection closes without sending a request, so http::read fails, the loop
      // continues, sees the stop request and returns.
      wake.connect(acceptor_.local_endpoint(), ignored);
    }
    thread_.join();
  }

  // Taking the lock lets tests replace bodies while the server thread is answering.
  void put(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(body);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
  }

 private:
  void serve(std::stop_token stop) {
    namespace http = boost::beast::http;
    while (!stop.stop_requested()) {
      boost::system::error_code error;
      boost::asio::ip::tcp::socket socket(context_);
      acceptor_.accept(socket, error);
      // An accept failure ends the serving thread for good.
      if (error) return;
      boost::beast::flat_buffer buffer;
      http::request<http::string_body> request;
      http::read(socket, buffer, request, error);
      if (error) continue;
      http::response<http::string_body> response;
      {
        std::lock_guard lock(mutex_);
        // The request target must equal a stored path exactly, query string included.
        const auto it = files_.find(std::string(request.target()));
        response.result(it == files_.end() ? http::status::not_found : http::status::ok);
        response.body() = it == files_.end() ? "not found" : it->second;
      }
      response.version(11);
      // No keep-alive means each connection carries one request, which the single
      // accept-read-write loop relies on.
      response.keep_alive(false);
      response.prepare_payload();
      http::write(socket, response, error);
      socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
    }
  }

  boost::asio::io_context context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::jthread thread_;
};

}  // namespace orvana::test
