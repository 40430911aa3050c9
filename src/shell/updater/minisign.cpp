/*
 * Verifies minisign Ed25519 signatures with libsodium. The configured key and the signature both
 * arrive as Base64 of the whole minisign file, so decode undoes that outer layer, lines_of splits
 * the result, and each record line is decoded once more. parse_minisign_public_key takes the first
 * line that is not an untrusted comment. verify_minisign_signature checks the algorithm and the
 * key id, then the data signature over the data or its BLAKE2b digest, and last the global
 * signature over the data signature and the trusted comment.
 */
#include "shell/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "shell/updater/base64.hpp"
#include "shell/updater/update_error.hpp"

namespace orvana::shell {

namespace {

// Algorithm tag, key id and key: 42 bytes in all.
constexpr std::size_t kKeyRecordSize = 2 + 8 + 32;
// Algorithm tag, key id and signature: 74 bytes in all.
constexpr std::size_t kSignatureRecordSize = 2 + 8 + 64;

// Splits on \n, drops a trailing \r and skips empty lines, so "a\r\n\r\nb" gives {"a","b"}. Line
// indices used below therefore count non-empty lines only.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string decode(std::string_view text, std::string_view what) {
  try {
    return base64_decode(text);
  } catch (const std::invalid_argument&) {
    // The decoder's exception becomes an UpdateError naming the input that was wrong.
    throw UpdateError(std::string(what) + " is not valid Base64 text");
  }
}

void ensure_sodium() {
  // sodium_init returns 1 when it is already initialised, which passes; only a negative result
  // fails.
  if (sodium_init() < 0) throw UpdateError("the signature library could not be initialised");
}

}  // namespace

MinisignPublicKey parse_minisign_public_key(std::string_view configured) {
  const auto lines = lines_of(decode(configured, "the update public key"));
  const auto key_line = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return !line.starts_with("untrusted comment:"); });
  if (key_line == lines.end()) throw UpdateError("the update public key holds no key line");
  const std::string record = decode(*key_line, "the update public key's key line");
  // Length and tag are checked before copying, so the memcpy calls below never read past the
  // record.
  if (record.size() != kKeyRecordSize || record.compare(0, 2, "Ed") != 0)
    throw UpdateError("the update public key is not a minisign Ed25519 key");
  MinisignPublicKey key{};
  std::memcpy(key.key_id.data(), record.data() + 2, 8);
  std::memcpy(key.key.data(), record.data() + 10, 32);
  return key;
}

void verify_minisign_signature(const MinisignPublicKey& key, std::string_view data, std::string_view signature) {
  ensure_sodium();
  const auto lines = lines_of(decode(signature, "the update signature"));
  // Fixed order: lines[0] is the untrusted comment, [1] the signature record, [2] the trusted
  // comment and [3] the global signature. Any further lines are ignored.
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with("trusted comment: "))
    throw UpdateError("the update signature is not a minisign signature file");
  const std::string record = decode(lines[1], "the update signature's signature line");
  const std::string global = decode(lines[3], "the update signature's global signature");
  // crypto_sign_BYTES is 64, the size of every Ed25519 signature.
  if (record.size() != kSignatureRecordSize || global.size() != crypto_sign_BYTES)
    throw UpdateError("the update signature has the wrong length");
  const std::string algorithm = record.substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") throw UpdateError("the update signature uses an unknown algorithm");
  if (std::memcmp(record.data() + 2, key.key_id.data(), 8) != 0)
    throw UpdateError("the update signature was made with another key than the configured one");

  const auto* signature_bytes = reinterpret_cast<const unsigned char*>(record.data() + 10);
  std::string message(data);
  // "ED" signs the 64-byte unkeyed BLAKE2b digest of the data instead of the data itself.
  if (algorithm == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    message.assign(reinterpret_cast<const char*>(digest), sizeof digest);
  }
  if (crypto_sign_verify_detached(signature_bytes, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0)
    throw UpdateError("the update package does not match its signature");

  // Cuts the prefix together with its space; the signed comment is only the text that follows it.
  const std::string trusted_comment = lines[2].substr(std::string_view("trusted comment: ").size());
  // The global signature covers the 64 signature bytes followed by the trusted comment, which
  // binds the comment to this data signature.
  std::string global_message(record.data() + 10, 64);
  global_message += trusted_comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global.data()),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0)
    throw UpdateError("the update signature's trusted comment does not match its global signature");
}

}  // namespace orvana::shell
