#pragma once
#include <string>

#include "shell/facilities/facility_table.hpp"

namespace orvana::shell {

// The per-user folders (XDG on Linux), with the application's own folders
// named after its identifier, and path joining.
void grant_path_operations(FacilityTable& table, const std::string& identifier);

// The application's per-user data folder, where the web view keeps its storage.
std::string app_data_dir(const std::string& identifier);

}  // namespace orvana::shell
