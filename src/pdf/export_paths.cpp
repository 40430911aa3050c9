/*
 * Builds PDF file paths: with_pdf_extension swaps a last-component extension for ".pdf",
 * page_file_path applies it to folder/guid, and output_file_path adds a seconds suffix.
 */
#include "pdf/export_paths.hpp"

namespace orvana::pdf {

std::filesystem::path with_pdf_extension(const std::filesystem::path& path) {
  std::string text = path.string();
  // Only a dot after the last slash counts: for "a/b.c/name" the dot sits before the component
  // start, so nothing is erased and the result is "a/b.c/name.pdf".
  const std::size_t component = text.rfind('/') == std::string::npos ? 0 : text.rfind('/') + 1;
  const std::size_t dot = text.rfind('.');
  if (dot != std::string::npos && dot > component) text.erase(dot);
  return text + ".pdf";
}

std::filesystem::path page_file_path(const std::string& folder, const std::string& guid) {
  return with_pdf_extension(std::filesystem::path(folder) / guid);
}

std::filesystem::path output_file_path(const std::string& folder, const std::string& name, std::int64_t seconds) {
  std::string base = name;
  if (base.ends_with(".pdf")) base.erase(base.size() - 4);
  return std::filesystem::path(folder) / (base + "_" + std::to_string(seconds) + ".pdf");
}

}  // namespace orvana::pdf
