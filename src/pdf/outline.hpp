#pragma once
#include <optional>

#include "pdf/object.hpp"

namespace orvana::pdf {

// Appends a top-level bookmark.
void add_bookmark(Document& document, Bookmark bookmark);

// Creates the outline objects for the document's bookmarks with fresh numbers
// above max_id: a root with "First", "Last" and "Count", one item per bookmark
// ("Title", "Parent", "A", "F", "C", and "Prev"/"Next" between siblings) and a
// GoTo action per item showing its page whole ("Fit"). Returns the root's id,
// or nothing when the document has no bookmarks.
std::optional<ObjectId> build_outline(Document& document);

}  // namespace orvana::pdf
