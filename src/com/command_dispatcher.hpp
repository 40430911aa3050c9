#pragma once
#include <functional>
#include <string_view>

#include "com/serial_worker.hpp"
#include "shell/responder.hpp"

namespace orvana::com {

// Turns an export request into the merged PDF; throws with the rejection text.
using PdfExport = std::function<shell::Json(const shell::Json& msg)>;

// The export that this build links in (or one that rejects every request when
// the PDF module is not part of the build).
PdfExport linked_pdf_export();

// The host commands the page invokes by name: "get_local_ip" and
// "start_merged_pdf". Called on the UI thread; every call is settled once.
// Exports run one at a time, in arrival order, on a worker thread of their
// own, and their calls are settled back on the UI thread through `post_to_ui`,
// so the window stays responsive while a merge runs.
class CommandDispatcher {
 public:
  explicit CommandDispatcher(shell::UiPoster post_to_ui, PdfExport pdf_export = linked_pdf_export());

  void dispatch(std::string_view name, const shell::Json& args, const shell::Responder& responder);

 private:
  void start_merged_pdf(const shell::Json& msg, const shell::Responder& responder);

  shell::UiPoster post_to_ui_;
  PdfExport pdf_export_;
  SerialWorker pdf_worker_;  // last: joined before the members it uses go
};

}  // namespace orvana::com
