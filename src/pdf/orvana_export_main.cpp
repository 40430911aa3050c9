// orvana-export: merges the page files of one export request into one PDF.
//
//   orvana-export [request.json]
//
// The request is the JSON object the design-tool plugin sends ("name",
// "expath", "path", "list"); without a file argument it is read from standard
// input. Prints the path of the written file. Exit status: 0 when the request
// was handled (including requests with nothing to merge), 1 when the export
// failed (the reason is on standard error), 2 for a bad invocation or request.
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "pdf/export_merged_pdf.hpp"
#include "pdf/start_merged_pdf.hpp"

int main(int argc, char** argv) {
  // Past a file-size limit, writes should fail (and the export report it)
  // rather than the process being killed with a partial file left behind.
  std::signal(SIGXFSZ, SIG_IGN);

  if (argc > 2) {
    std::cerr << "usage: orvana-export [request.json]" << std::endl;
    return 2;
  }
  std::string text;
  if (argc == 2) {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::cerr << argv[1] << ": cannot read the export request" << std::endl;
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(file), {});
  } else {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  }

  nlohmann::ordered_json request = nlohmann::ordered_json::parse(text, nullptr, false);
  if (request.is_discarded() || !request.is_object()) {
    std::cerr << (argc == 2 ? argv[1] : "standard input") << ": the export request is not a JSON object" << std::endl;
    return 2;
  }
  try {
    if (auto written = orvana::pdf::export_merged_pdf(request)) std::cout << written->string() << std::endl;
  } catch (const orvana::pdf::ExportError& error) {
    std::cerr << error.what() << std::endl;
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "PDF export failed: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
