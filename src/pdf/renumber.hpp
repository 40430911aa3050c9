#pragma once
#include <cstdint>

#include "pdf/object.hpp"

namespace orvana::pdf {

// Gives every object a new number counting up from `start` in ascending order
// of its id, keeping its generation. Page objects whose numbers do not ascend in
// page order first exchange ids so that they do. References in objects, in the
// trailer and in bookmarks follow; a reference to an object the document lacks
// becomes null, which is what it meant. max_id becomes the highest number given.
void renumber_objects(Document& document, std::uint32_t start);

}  // namespace orvana::pdf
