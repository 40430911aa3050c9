/*
 * Chooses at compile time what linked_pdf_export returns. When ORVANA_HAVE_PDF is set, it wraps
 * the PDF module's start_merged_pdf; otherwise it returns an export that throws for every message.
 */
#include "com/command_dispatcher.hpp"

#include <stdexcept>

#if ORVANA_HAVE_PDF
#include "pdf/start_merged_pdf.hpp"
#endif

namespace orvana::com {

PdfExport linked_pdf_export() {
#if ORVANA_HAVE_PDF
  return [](const shell::Json& msg) { return orvana::pdf::start_merged_pdf(msg); };
#else
  return [](const shell::Json&) -> shell::Json {
    throw std::runtime_error("start_merged_pdf is not available: this build has no PDF export module");
  };
#endif
}

}  // namespace orvana::com
