/*
 * Runs the two update steps against the stored settings. check fetches the manifest, parses it and
 * passes it to pick_update. download_and_install parses the key, fetches the package, verifies it
 * and only then installs it. Every step throws UpdateError, so a failed verification leaves the
 * executable untouched.
 */
#include "shell/updater/updater.hpp"

#include "shell/updater/install_executable.hpp"
#include "shell/updater/minisign.hpp"
#include "shell/updater/update_error.hpp"

namespace orvana::shell {

std::optional<UpdateOffer> Updater::check() const {
  const std::string text = http_fetch(settings_.endpoint);
  Json manifest;
  try {
    // Only parse errors are caught here and reworded with the endpoint; http_fetch and pick_update
    // throw UpdateError themselves.
    manifest = Json::parse(text);
  } catch (const Json::parse_error& error) {
    throw UpdateError("the update manifest at " + settings_.endpoint + " is not JSON: " + error.what());
  }
  return pick_update(manifest, settings_.current_version, settings_.target);
}

void Updater::download_and_install(const UpdateOffer& offer, const FetchProgress& progress) const {
  // Read the key first: a misconfigured key must fail before any download.
  const MinisignPublicKey key = parse_minisign_public_key(settings_.public_key);
  const std::string package = http_fetch(offer.url, progress);
  verify_minisign_signature(key, package, offer.signature);
  // Reached only when verification returned without throwing.
  install_executable(settings_.executable, package);
}

}  // namespace orvana::shell
