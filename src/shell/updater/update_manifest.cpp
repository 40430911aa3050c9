/*
 * Turns a parsed update manifest into an offer for one target. pick_update reads the version and
 * compares it with the running version. It then takes url and signature from platforms[target]
 * when a platforms object exists, and from the manifest's top level otherwise. text_member reads a
 * missing or null member as empty text and throws UpdateError for any other non-text value.
 * update_target builds the target key from compile-time platform macros.
 */
#include "shell/updater/update_manifest.hpp"

#include "shell/updater/update_error.hpp"
#include "shell/updater/version_compare.hpp"

namespace orvana::shell {

namespace {

std::string text_member(const Json& object, const char* key) {
  const auto it = object.find(key);
  // Null and missing both read as empty, so a required member given as null fails the emptiness
  // checks further on.
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) throw UpdateError(std::string("the update manifest's \"") + key + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

std::optional<UpdateOffer> pick_update(const Json& manifest, std::string_view current_version,
                                       std::string_view target) {
  if (!manifest.is_object()) throw UpdateError("the update manifest is not a JSON object");
  UpdateOffer offer;
  offer.version = text_member(manifest, "version");
  if (offer.version.empty()) throw UpdateError("the update manifest has no version");
  // Equal or older versions return nothing before any package entry is read, so a manifest without
  // this target's package is accepted when no update is due.
  if (compare_versions(offer.version, current_version) <= 0) return std::nullopt;
  offer.date = text_member(manifest, "pub_date");
  offer.body = text_member(manifest, "notes");

  const Json* package = &manifest;
  // When platforms is present, the top-level url and signature are never used, and a missing entry
  // for the target throws.
  if (const auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object()) throw UpdateError("the update manifest's \"platforms\" is not an object");
    const auto entry = platforms->find(std::string(target));
    if (entry == platforms->end())
      throw UpdateError("the update manifest offers no package for " + std::string(target));
    if (!entry->is_object()) throw UpdateError("the update manifest's entry for " + std::string(target) + " is not an object");
    package = &*entry;
  }
  offer.url = text_member(*package, "url");
  offer.signature = text_member(*package, "signature");
  // Both members are required; e.g. an entry with a url but "signature": null throws.
  if (offer.url.empty() || offer.signature.empty())
    throw UpdateError("the update manifest gives no package address and signature for " + std::string(target));
  return offer;
}

// e.g. an x86-64 Linux build gives "linux-x86_64", and an unlisted architecture gives a key ending
// in "-unknown".
std::string update_target() {
#if defined(__x86_64__)
  const char* arch = "x86_64";
#elif defined(__aarch64__)
  const char* arch = "aarch64";
#elif defined(__i386__)
  const char* arch = "i686";
#else
  const char* arch = "unknown";
#endif
#if defined(__APPLE__)
  return std::string("darwin-") + arch;
#elif defined(_WIN32)
  return std::string("windows-") + arch;
#else
  return std::string("linux-") + arch;
#endif
}

}  // namespace orvana::shell
