#pragma once
#include <filesystem>

#include "pdf/object.hpp"

namespace orvana::pdf {

// Reads the whole file into memory and parses it into a Document holding every
// object its cross-reference data lists (streams with their data as stored,
// decrypted if the file is encrypted with an empty user password). Copes with
// cross-reference streams, object streams, linearized files and damaged
// cross-reference tables. Throws ExportError naming the file and the reason when
// the file cannot be read, is not a PDF, is truncated or cannot be parsed.
Document load_document(const std::filesystem::path& path);

}  // namespace orvana::pdf
