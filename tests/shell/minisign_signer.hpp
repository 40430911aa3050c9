/*
 * Builds the Base64 strings that an updater would be configured with and would download alongside
 * a package, so verification can be tested against fresh key pairs. generate initialises libsodium
 * and makes a random eight-byte key id together with an Ed25519 pair. public_key_setting and sign
 * wrap that material in text files, and detached produces the raw signatures that both records
 * carry. No state is kept between calls beyond the key itself.
 */
#pragma once
// Test-only signing in minisign's format, with a key pair made per test run.
#include <sodium.h>

#include <array>
#include <string>

#include "shell/updater/base64.hpp"

namespace orvana::test {

struct SigningKey {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};

  static SigningKey generate() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not initialise");
    SigningKey key;
    randombytes_buf(key.id.data(), key.id.size());
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    return key;
  }

  // The configured form: Base64 of the two-line public key file.
  std::string public_key_setting() const {
    // The key record is the algorithm tag, the eight-byte id and the 32-byte public key, 42 bytes
    // in all.
    std::string record = "Ed";
    record.append(reinterpret_cast<const char*>(id.data()), id.size());
    record.append(reinterpret_cast<const char*>(public_key.data()), public_key.size());
    char hex[17];
    // The id is printed back to front, so bytes 01 02 … 08 become 0807060504030201. Each snprintf
    // writes two digits plus a terminator, which the next call overwrites, and the 17-byte buffer
    // holds the last one.
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", id[7 - i]);
    const std::string file =
        std::string("untrusted comment: minisign public key ") + hex + "\n" + shell::base64_encode(record) + "\n";
    return shell::base64_encode(file);
  }

  std::string detached(std::string_view message) const {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret_key.data());
    return signature;
  }

  // Base64 of a minisign signature file over `data`; `prehashed` signs its
  // BLAKE2b-512 digest ("ED") instead of the data itself ("Ed").
  std::string sign(std::string_view data, bool prehashed = false,
                   const std::string& trusted_comment = "timestamp:1700000000\tfile:orvana") const {
    std::string message(data);
    if (prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         nullptr, 0);
      // The 64-byte digest replaces the data as the message that is signed.
      message.assign(reinterpret_cast<const char*>(digest), sizeof digest);
    }
    const std::string signature = detached(message);
    std::string record = prehashed ? "ED" : "Ed";
    record.append(reinterpret_cast<const char*>(id.data()), id.size());
    record += signature;
    // The global signature covers the record signature followed by the trusted comment, so
    // changing either one invalidates it.
    const std::string global = detached(signature + trusted_comment);
    const std::string file = "untrusted comment: signature from orvana test key\n" + shell::base64_encode(record) +
                             "\ntrusted comment: " + trusted_comment + "\n" + shell::base64_encode(global) + "\n";
    return shell::base64_encode(file);
  }
};

}  // namespace orvana::test
