#pragma once
// Sockets and streams of the preview server, on concrete executor types: the
// type-erased default executor costs measurably on every operation.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/core/rate_policy.hpp>

namespace orvana::server {

using Executor = boost::asio::io_context::executor_type;
using Acceptor = boost::asio::basic_socket_acceptor<boost::asio::ip::tcp, Executor>;
// An HTTP connection runs one operation at a time and needs no strand.
using HttpSocket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, Executor>;
using HttpStream = boost::beast::basic_stream<boost::asio::ip::tcp, Executor, boost::beast::unlimited_rate_policy>;
// A WebSocket session is reached from other threads, so it gets a strand.
using SessionExecutor = boost::asio::strand<Executor>;
using SessionSocket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, SessionExecutor>;

}  // namespace orvana::server
