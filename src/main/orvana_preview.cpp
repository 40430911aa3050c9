// orvana-preview: the live preview server without a window.
//   orvana-preview [--listen ADDRESS:PORT]     (default 0.0.0.0:31028)
// Events that would reach the desktop window are written to standard output,
// one JSON line each; diagnostics go to standard error.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "orvana/settings.hpp"
#include "server/preview_server.hpp"
#include "stdout_event_emitter.hpp"

namespace {

int usage() {
  std::cerr << "usage: orvana-preview [--listen ADDRESS:PORT]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string listen = "0.0.0.0:" + std::to_string(orvana::settings::previewPort);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--listen" && i + 1 < argc)
      listen = argv[++i];
    else if (arg.starts_with("--listen="))
      listen = std::string(arg.substr(9));
    else
      return usage();
  }

  // Block the stop signals in every thread, so the workers started below
  // inherit the mask and only the main thread's sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  orvana::StdoutEventEmitter events;
  orvana::server::PreviewServer server(events);
  try {
    server.bind(listen);
    server.start();
  } catch (const std::exception& error) {
    std::cerr << "orvana-preview: " << error.what() << '\n';
    return 1;
  }
  const auto endpoint = server.local_endpoint();
  std::cerr << "orvana-preview: listening on " << endpoint.address().to_string() << ':' << endpoint.port()
            << std::endl;

  int signal = 0;
  sigwait(&stop_signals, &signal);
  server.stop();
  return 0;
}
