#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvana::shell {

// An Ed25519 public key in minisign's format.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id;
  std::array<std::uint8_t, 32> key;
};

// Reads the configured key: Base64 of the two-line key file (an untrusted
// comment line, then Base64 of "Ed" + key id + key). Throws UpdateError.
MinisignPublicKey parse_minisign_public_key(std::string_view configured);

// Checks a signature given as Base64 of a minisign signature file (untrusted
// comment, signature line, trusted comment, global signature) over `data`.
// Both the data signature (plain "Ed" or BLAKE2b-prehashed "ED") and the
// signature over the trusted comment must verify, with a matching key id.
// Throws UpdateError naming what did not match.
void verify_minisign_signature(const MinisignPublicKey& key, std::string_view data, std::string_view signature);

}  // namespace orvana::shell
