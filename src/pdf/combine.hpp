#pragma once
#include "pdf/object.hpp"

namespace orvana::pdf {

// Combines a later page-tree root `later` with the one kept so far. The result
// has exactly the kept dictionary's keys in its order; where both carry a key
// the values are joined (see the table in combine.cpp).
Dictionary combine(Dictionary later, const Dictionary& kept);

}  // namespace orvana::pdf
