#pragma once
#include "shell/asset_table.hpp"

namespace orvana::assets {

// The desktop interface's build output, packed at build time.
extern const shell::AssetTable packaged_ui;

}  // namespace orvana::assets
