#pragma once
// The JSON type used wherever the preview protocol reads or writes JSON. The
// ordered variant keeps object members in the order they arrived, and numbers are
// written back in their shortest natural form (375.5 stays 375.5).
#include <nlohmann/json.hpp>

namespace orvana {
using Json = nlohmann::ordered_json;
}  // namespace orvana
