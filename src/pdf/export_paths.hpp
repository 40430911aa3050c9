#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvana::pdf {

// Sets the extension of the path's last component to "pdf": a dot that is not
// the component's first character starts the old extension, which is
// replaced; otherwise ".pdf" is appended.
std::filesystem::path with_pdf_extension(const std::filesystem::path& path);

// <folder>/<guid>.pdf, the extension set as above.
std::filesystem::path page_file_path(const std::string& folder, const std::string& guid);

// <folder>/<name>_<seconds>.pdf. One trailing ".pdf" of the name is dropped so
// "report.pdf" gives report_<seconds>.pdf; any other dot stays part of the
// name, so every export gets its own timestamped file.
std::filesystem::path output_file_path(const std::string& folder, const std::string& name, std::int64_t seconds);

}  // namespace orvana::pdf
