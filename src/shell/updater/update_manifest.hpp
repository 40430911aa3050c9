#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "shell/responder.hpp"

namespace orvana::shell {

// An update the endpoint offers for this target.
struct UpdateOffer {
  std::string version;
  std::string date;  // the manifest's pub_date
  std::string body;  // the manifest's notes
  std::string url;
  std::string signature;
};

// Reads the endpoint's answer. The package is looked up under
// platforms[target] first, then at the top level. Returns nothing when the
// offered version is not newer than `current_version`. Throws UpdateError for
// a manifest without a version or without a package for this target.
std::optional<UpdateOffer> pick_update(const Json& manifest, std::string_view current_version,
                                       std::string_view target);

// "linux-x86_64" and the like: the key of this build in a manifest's platforms.
std::string update_target();

}  // namespace orvana::shell
