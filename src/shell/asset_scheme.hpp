#pragma once
#include <webkit2/webkit2.h>

#include "shell/asset_table.hpp"

namespace orvana::shell {

// Serves the packaged interface from `table` under orvana://localhost. Other
// hosts of the scheme get an error. `table` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const AssetTable& table);

}  // namespace orvana::shell
