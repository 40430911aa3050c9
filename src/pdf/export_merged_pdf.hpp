#pragma once
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

namespace orvana::pdf {

// What start_merged_pdf does, reporting the file it wrote (nothing when the
// request was ignored or there was nothing to merge). Throws ExportError
// without printing it.
std::optional<std::filesystem::path> export_merged_pdf(const nlohmann::ordered_json& msg);

}  // namespace orvana::pdf
