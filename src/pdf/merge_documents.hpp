#pragma once
#include <filesystem>
#include <vector>

#include "pdf/object.hpp"

namespace orvana::pdf {

enum class MergeOutcome { written, no_pages_root, no_catalog };

// Joins the documents, in order, into one PDF 1.5 file at `output` (replacing
// an existing file): all pages in input order, one page tree and catalog, an
// outline whose one entry "Page_1" opens the first page. Without any page-tree
// root or catalog it prints "Pages root not found." or "Catalog root not
// found." to standard output and writes nothing. Throws ExportError when an
// input's page tree names a missing object or the file cannot be written.
MergeOutcome merge_documents(std::vector<Document> documents, const std::filesystem::path& output);

}  // namespace orvana::pdf
