#pragma once
#include <filesystem>

#include "pdf/buffered_file.hpp"
#include "pdf/object.hpp"

namespace orvana::pdf {

// Objects typed "ObjStm", "XRef" or "Linearized" describe the layout of the
// file they came from and are never written.
bool is_written(const Object& object);

// Writes the document: the "%PDF-<version>" header line, the objects in
// ascending id order, one cross-reference stream numbered max_id + 1 (W [1 4 2],
// an Index run per stretch of consecutive numbers, the trailer's entries),
// "startxref" with its offset and "%%EOF".
void write_document(const Document& document, BufferedFile& file);

// Saves to `path` all or nothing: the file is written under a temporary name in
// the same folder and renamed over `path` once complete, so a failure leaves
// neither a partial file nor a changed existing one. New files get mode 0666
// less the process mask. Throws ExportError naming `path` and the reason.
void save_document(const Document& document, const std::filesystem::path& path);

}  // namespace orvana::pdf
