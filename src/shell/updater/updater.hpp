#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "shell/updater/http_fetch.hpp"
#include "shell/updater/update_manifest.hpp"

namespace orvana::shell {

struct UpdaterSettings {
  std::string endpoint;          // the manifest's address
  std::string public_key;        // Base64 minisign public key
  std::string current_version;   // "4.0.0"
  std::string target;            // key in the manifest's platforms
  std::filesystem::path executable;  // the program file that an update replaces
};

// Checks the endpoint and installs signed packages. Blocking: callers run it
// off the UI thread. Every failure is an UpdateError.
class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  std::optional<UpdateOffer> check() const;

  // Downloads the offer's package, verifies its signature against the
  // configured key and only then replaces the executable.
  void download_and_install(const UpdateOffer& offer, const FetchProgress& progress) const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
};

}  // namespace orvana::shell
