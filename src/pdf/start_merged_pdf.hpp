#pragma once
#include <nlohmann/json.hpp>

#include "pdf/export_error.hpp"

namespace orvana::pdf {

// The host command behind a PDF export request (`msg`: "name", "expath",
// "path", "list"). Loads every page file <path>/<guid>.pdf first, then merges
// them into <expath>/<name>_<seconds>.pdf. Returns null. A request missing one
// of the four keys (or with the wrong JSON type) does nothing; list entries
// without a string "guid" are skipped. On a failure (page file unreadable or
// not a PDF, output not writable) writes one line naming the file and the
// reason to standard error and throws ExportError with the same text.
nlohmann::ordered_json start_merged_pdf(const nlohmann::ordered_json& msg);

}  // namespace orvana::pdf
