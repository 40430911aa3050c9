#pragma once
#include <vector>

#include "pdf/object.hpp"

namespace orvana::pdf {

struct ListedPage {
  ObjectId id;
  // Attributes a page inherits (MediaBox, CropBox, Resources, Rotate) as found
  // on its nearest ancestor in the page tree that carries each one.
  Dictionary inherited;
};

inline constexpr const char* inheritable_page_keys[] = {"MediaBox", "CropBox", "Resources", "Rotate"};

// Pages in page order, following the tree from the trailer's "Root" catalog
// through "Pages" and "Kids". Each page appears once even if the tree lists it
// again, and loops in a broken tree are not followed. A tree entry naming an
// object the document lacks throws ExportError.
std::vector<ListedPage> list_pages(const Document& document);

// Resolves a reference through the document's object table; other objects are
// returned as they are. Null when the reference names a missing object.
const Object* resolve(const Document& document, const Object& object);

}  // namespace orvana::pdf
