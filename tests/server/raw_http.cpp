/*
 * Test-side HTTP helpers that use plain POSIX sockets to the loopback address, so requests reach
 * the server byte for byte as written. raw_exchange_until_close collects everything until the peer
 * closes. raw_http parses the status and headers once the blank line arrives, then stops when the
 * body is complete. http_get builds a short request and hands it to raw_http.
 */
#include "raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace orvana::testing {

namespace {
int connect_loopback(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  // A 5 s receive timeout makes recv return -1 instead of blocking forever. The read loops treat
  // that like end of stream.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Closes the descriptor before throwing, so a failed connect leaks nothing.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("connect failed");
  }
  return fd;
}
}  // namespace

std::string raw_exchange_until_close(unsigned short port, const std::string& request) {
  const int fd = connect_loopback(port);
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string data;
  char chunk[65536];
  // Stops on close (0), or on an error or timeout (-1).
  for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) data.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  return data;
}

RawResponse raw_http(unsigned short port, const std::string& request) {
  const int fd = connect_loopback(port);
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);

  std::string data;
  RawResponse response;
  std::size_t header_end = std::string::npos;
  std::size_t wanted = std::string::npos;
  char chunk[65536];
  for (;;) {
    // wanted stays npos when there is no Content-Length, so the loop then reads until the peer
    // closes or the timeout fires.
    if (header_end != std::string::npos && wanted != std::string::npos && data.size() >= header_end + wanted) break;
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    data.append(chunk, static_cast<std::size_t>(got));
    // Headers are parsed once, at the first blank line, and header_end then points just past
    // "\r\n\r\n". The status is the three characters after the first space, e.g. "HTTP/1.1 404 Not
    // Found" gives 404.
    if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      header_end += 4;
      const auto status_line_end = data.find("\r\n");
      response.status = std::stoi(data.substr(data.find(' ') + 1, 3));
      std::size_t line = status_line_end + 2;
      // header_end - 2 is the start of the blank line's CRLF, so the loop covers each header line.
      // Names are lowered, values lose leading spaces, and a repeated name keeps its last value.
      while (line < header_end - 2) {
        const auto end = data.find("\r\n", line);
        const auto colon = data.find(':', line);
        std::string name = data.substr(line, colon - line);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = data.substr(colon + 1, end - colon - 1);
        value.erase(0, value.find_first_not_of(' '));
        response.headers[name] = value;
        line = end + 2;
      }
      const bool head = request.rfind("HEAD ", 0) == 0;
      // HEAD responses and 101 upgrades carry no body, so reading stops right after the headers.
      if (head || response.status == 101) wanted = 0;
      else if (response.has_header("content-length")) wanted = std::stoul(response.headers["content-length"]);
    }
  }
  ::close(fd);
  if (header_end != std::string::npos) response.body = data.substr(header_end);
  return response;
}

RawResponse http_get(unsigned short port, const std::string& target, const std::string& extra_headers,
                     const std::string& method) {
  // Adds "Connection: close" unless the caller gave a Connection header (a case-sensitive match),
  // so the server ends the exchange. The final CRLF closes the header block.
  const bool names_connection = extra_headers.find("Connection:") != std::string::npos;
  return raw_http(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                            (names_connection ? "" : "Connection: close\r\n") + extra_headers + "\r\n");
}

}  // namespace orvana::testing
