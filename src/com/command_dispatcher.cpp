/*
 * Routes page commands by name. get_local_ip is answered at once, start_merged_pdf checks its
 * `msg` argument and queues the export on the serial worker, and unknown names are rejected. Any
 * exception thrown while dispatching becomes a rejection carrying its message. The export runs on
 * the worker thread, and its outcome is handed to `post_to_ui_`, which settles the responder.
 */
#include "com/command_dispatcher.hpp"

#include <exception>
#include <string>

#include "com/command_args.hpp"
#include "com/get_local_ip.hpp"

namespace orvana::com {

CommandDispatcher::CommandDispatcher(shell::UiPoster post_to_ui, PdfExport pdf_export)
    : post_to_ui_(std::move(post_to_ui)), pdf_export_(std::move(pdf_export)) {}

void CommandDispatcher::dispatch(std::string_view name, const shell::Json& args, const shell::Responder& responder) {
  try {
    if (name == "get_local_ip") {
      responder.resolve(get_local_ip());
    } else if (name == "start_merged_pdf") {
      start_merged_pdf(object_arg(name, args, "msg"), responder);
    } else {
      responder.reject("command " + std::string(name) + " not found");
    }
  } catch (const std::exception& error) {
    responder.reject(error.what());
  }
}

void CommandDispatcher::start_merged_pdf(const shell::Json& msg, const shell::Responder& responder) {
  // `msg` and `responder` are captured by value because the caller's references end when dispatch
  // returns.
  pdf_worker_.post([this, msg, responder] {
    shell::Json result;
    std::string failure;
    // The outcome travels to the UI task as plain values, so the exception object never crosses
    // threads.
    bool failed = false;
    try {
      result = pdf_export_(msg);
    } catch (const std::exception& error) {
      failed = true;
      failure = error.what();
    }
    post_to_ui_([responder, result = std::move(result), failed, failure = std::move(failure)] {
      if (failed) return responder.reject(failure);
      responder.resolve(result);
    });
  });
}

}  // namespace orvana::com
