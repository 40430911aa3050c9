/*
 * Turns a JSON export request into a merged PDF on disk. export_merged_pdf checks the request's
 * shape, loads every page document, builds a timestamped output path and hands everything to
 * merge_documents. start_merged_pdf wraps it so that every failure is written to standard error
 * and leaves as ExportError.
 */
#include "pdf/start_merged_pdf.hpp"

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "pdf/export_merged_pdf.hpp"
#include "pdf/export_paths.hpp"
#include "pdf/load_document.hpp"
#include "pdf/merge_documents.hpp"

namespace orvana::pdf {
namespace {

// Returns a pointer into msg, valid as long as msg is, or null when the key is absent or not a
// string.
const std::string* string_member(const nlohmann::ordered_json& msg, const char* key) {
  auto found = msg.find(key);
  if (found == msg.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

// The text is inserted through c_str(), so the message shows only the part before the first NUL,
// followed by "...".
void refuse_nul(const std::string& text, const char* what) {
  if (text.find('\0') != std::string::npos)
    throw ExportError(std::string(what) + " \"" + text.c_str() + "...\": invalid (contains a NUL character)");
}

std::int64_t seconds_since_epoch() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock before 1970 makes the count negative, which would put a negative number in the file
  // name.
  if (since.count() < 0) throw ExportError("SystemTime before UNIX epoch!");
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

}  // namespace

std::optional<std::filesystem::path> export_merged_pdf(const nlohmann::ordered_json& msg) {
  // A malformed request returns nullopt without reading or writing any file.
  if (!msg.is_object()) return std::nullopt;
  const std::string* name = string_member(msg, "name");
  const std::string* expath = string_member(msg, "expath");
  const std::string* path = string_member(msg, "path");
  auto list = msg.find("list");
  if (!name || !expath || !path || list == msg.end() || !list->is_array()) return std::nullopt;

  // Every page file is loaded before anything is written.
  std::vector<Document> documents;
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    auto guid = entry.find("guid");
    if (guid == entry.end() || !guid->is_string()) continue;
    // The page folder is checked only once an entry with a guid is reached.
    refuse_nul(*path, "page folder");
    documents.push_back(load_document(page_file_path(*path, guid->get<std::string>())));
  }

  const std::int64_t seconds = seconds_since_epoch();
  refuse_nul(*expath, "output folder");
  refuse_nul(*name, "output name");
  const std::filesystem::path output = output_file_path(*expath, *name, seconds);
  // Any outcome other than written also gives nullopt, which start_merged_pdf ignores.
  if (merge_documents(std::move(documents), output) != MergeOutcome::written) return std::nullopt;
  return output;
}

nlohmann::ordered_json start_merged_pdf(const nlohmann::ordered_json& msg) {
  try {
    export_merged_pdf(msg);
  } catch (const ExportError& error) {
    std::cerr << error.what() << std::endl;
    // Rethrown unchanged, so the caller sees the same text that went to standard error.
    throw;
  } catch (const std::exception& error) {
    // Anything else (memory exhausted, a library fault) ends the export the same way.
    ExportError failure(std::string("PDF export failed: ") + error.what());
    std::cerr << failure.what() << std::endl;
    // The wrapped error carries the same line that was just printed.
    throw failure;
  }
  // The command's result is always JSON null; failures show only as exceptions.
  return nullptr;
}

}  // namespace orvana::pdf
