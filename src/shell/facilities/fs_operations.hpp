#pragma once
#include "shell/facilities/facility_table.hpp"

namespace orvana::shell {

// The file-system facility: every operation, on any absolute path.
void grant_fs_operations(FacilityTable& table);

}  // namespace orvana::shell
