/*
 * Tests the updater's pure parts, then runs it end to end against a local HTTP host. Version
 * ordering and manifest picking are checked from tables, and minisign verification uses key pairs
 * made per run. The fixture publishes a manifest and a package, builds an Updater pointing at
 * them, and checks what ends up in a per-test folder. Each end-to-end test calls check and passes
 * its offer to download_and_install, which must either replace the executable with the signed
 * bytes or throw UpdateError and leave the executable as it was.
 */
#include "shell/updater/updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "local_http_host.hpp"
#include "minisign_signer.hpp"
#include "orvana/settings.hpp"
#include "shell/updater/minisign.hpp"
#include "shell/updater/update_error.hpp"
#include "shell/updater/version_compare.hpp"

namespace orvana::shell {
namespace {

namespace fs = std::filesystem;

TEST(VersionCompare, OrdersSemanticVersions) {
  // Pre-releases sort below their release. Numeric pre-release parts compare as numbers (beta.2
  // before beta.10) and below word parts (1 before alpha). A leading v and build metadata after +
  // are ignored.
  const std::tuple<const char*, const char*, int> cases[] = {
      {"4.0.0", "4.0.0", 0},       {"4.0.1", "4.0.0", 1},       {"4.1.0", "4.0.9", 1},
      {"10.0.0", "9.9.9", 1},      {"3.9.9", "4.0.0", -1},      {"v4.1.0", "4.1.0", 0},
      {"4.1.0-beta.1", "4.1.0", -1}, {"4.1.0-beta.2", "4.1.0-beta.10", -1}, {"4.1.0-alpha", "4.1.0-beta", -1},
      {"4.1.0-1", "4.1.0-alpha", -1}, {"4.1.0+build.7", "4.1.0", 0}, {"4.1.0-rc.1", "4.0.0", 1}};
  for (const auto& [a, b, order] : cases) {
    EXPECT_EQ(compare_versions(a, b), order) << a << " vs " << b;
    // Swapping the arguments must negate the result, so every row is also checked in the opposite
    // direction.
    EXPECT_EQ(compare_versions(b, a), -order) << b << " vs " << a;
  }
  // Anything but three dotted numbers, with an optional non-empty pre-release after -, is rejected
  // with UpdateError rather than ordered.
  for (const char* bad : {"", "4", "4.0", "4.0.0.1", "4.x.0", "4.0.0-", "four"})
    EXPECT_THROW(compare_versions(bad, "4.0.0"), UpdateError) << bad;
}

TEST(UpdateManifest, ReadsBothFormsAndOffersOnlyNewerVersions) {
  // Nested form: one version, with a url and a signature per platform. Notes and pub_date are
  // carried into the offer as written.
  const Json nested = Json::parse(R"({"version":"4.1.0","notes":"a__zj__b","pub_date":"2026-12-01 10:00:00",
    "platforms":{"darwin-x86_64":{"url":"https://h/mac","signature":"s1"},"linux-x86_64":{"url":"https://h/lin","signature":"s2"}}})");
  const auto offer = pick_update(nested, "4.0.0", "linux-x86_64");
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "4.1.0");
  EXPECT_EQ(offer->body, "a__zj__b");
  EXPECT_EQ(offer->date, "2026-12-01 10:00:00");
  EXPECT_EQ(offer->url, "https://h/lin");
  EXPECT_EQ(offer->signature, "s2");
  EXPECT_EQ(pick_update(nested, "4.0.0", "darwin-x86_64")->url, "https://h/mac");
  // An offer appears only when the manifest version is strictly newer: an equal version (4.1.0) or
  // an older one (4.1.0 while 5.0.0 runs) gives nothing.
  EXPECT_FALSE(pick_update(nested, "4.1.0", "linux-x86_64"));
  EXPECT_FALSE(pick_update(nested, "5.0.0", "linux-x86_64"));
  // A newer version with no entry for the running platform is an error, not an empty result.
  EXPECT_THROW(pick_update(nested, "4.0.0", "windows-x86_64"), UpdateError);

  // Flat form: url and signature sit at the top level with no platforms key, and v4.0.1 still
  // compares above 4.0.0.
  const Json flat = Json::parse(R"({"version":"v4.0.1","notes":"fix","pub_date":"2026-12-02","url":"https://h/p","signature":"s"})");
  const auto flat_offer = pick_update(flat, "4.0.0", "linux-x86_64");
  ASSERT_TRUE(flat_offer);
  EXPECT_EQ(flat_offer->url, "https://h/p");

  // A manifest with no version, a newer version with no url or signature, and a JSON array instead
  // of an object all throw.
  EXPECT_THROW(pick_update(Json::parse(R"({"notes":"x"})"), "4.0.0", "linux-x86_64"), UpdateError);
  EXPECT_THROW(pick_update(Json::parse(R"({"version":"4.2.0"})"), "4.0.0", "linux-x86_64"), UpdateError);
  EXPECT_THROW(pick_update(Json::array(), "4.0.0", "linux-x86_64"), UpdateError);
}

TEST(Minisign, ConfiguredKeyIsTheDocumentedForm) {
  // 152 is the Base64 length of a 113-byte key file laid out as public_key_setting builds it: a
  // 55-byte comment line with 16 hex digits, a newline, 56 Base64 characters and a newline.
  EXPECT_EQ(settings::updatePublicKey.size(), 152u);
  const auto key = parse_minisign_public_key(settings::updatePublicKey);
  const std::string text = base64_decode(settings::updatePublicKey);
  EXPECT_TRUE(text.starts_with("untrusted comment: ")) << text;
  EXPECT_NE(key.key, decltype(key.key){});
}

TEST(Minisign, VerifiesGoodSignaturesAndRejectsEveryAlteration) {
  const auto signer = test::SigningKey::generate();
  const auto key = parse_minisign_public_key(signer.public_key_setting());
  const std::string data = "new program bytes";
  EXPECT_NO_THROW(verify_minisign_signature(key, data, signer.sign(data)));
  EXPECT_NO_THROW(verify_minisign_signature(key, data, signer.sign(data, true)));

  const auto other = test::SigningKey::generate();
  // Each rejection must throw an UpdateError whose message contains the given phrase, so these
  // cases also pin which check failed.
  auto rejects = [&](const std::string& signature, const std::string& bytes, const char* why) {
    try {
      verify_minisign_signature(key, bytes, signature);
      ADD_FAILURE() << "accepted: " << why;
    } catch (const UpdateError& error) {
      EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
    }
  };
  // One alteration per check: changed data, another signer's key id, a decoded file without
  // minisign structure, and text that is not Base64 at all.
  rejects(signer.sign(data), data + "!", "does not match its signature");
  rejects(other.sign(data), data, "another key");
  rejects(base64_encode("garbage"), data, "not a minisign signature");
  rejects("%%%", data, "Base64");

  // A trusted comment changed after signing breaks the global signature.
  std::string file = base64_decode(signer.sign(data));
  // 10 is the length of "timestamp:". The swap changes the bytes the global signature covers,
  // while the record signature over the data stays valid, so only the trusted-comment check can
  // fail.
  file.replace(file.find("timestamp:"), 10, "timestamp;");
  rejects(base64_encode(file), data, "trusted comment");
}

// Reads in binary mode so byte-for-byte comparisons with packages hold.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UpdaterAgainstLocalHost : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep folders apart across concurrent runs and between
    // tests.
    folder_ = fs::temp_directory_path() / ("orvana-updater-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    executable_ = folder_ / "orvana";
    std::ofstream(executable_) << "old program";
    // Restricted permissions are set here so the install test can confirm that the replaced file
    // keeps them.
    fs::permissions(executable_, fs::perms(0750));
  }
  void TearDown() override { fs::remove_all(folder_); }

  Updater updater(const std::string& public_key) {
    // The running version is 4.0.0 on linux-x86_64, so a published 4.1.0 entry for that platform
    // is always offered.
    return Updater(UpdaterSettings{host_.url("/update_json/orvana.json"), public_key, "4.0.0", "linux-x86_64",
                                   executable_});
  }
  // The signature is passed in separately from the package, so tests can sign bytes other than the
  // ones served.
  void publish(const std::string& package, const std::string& signature) {
    host_.put("/pkg/orvana-4.1.0", package);
    const Json manifest{{"version", "4.1.0"},
                        {"notes", "one__zj__two"},
                        {"pub_date", "2026-12-01 08:00:00"},
                        {"platforms", {{"linux-x86_64", {{"url", host_.url("/pkg/orvana-4.1.0")}, {"signature", signature}}}}}};
    host_.put("/update_json/orvana.json", manifest.dump());
  }

  test::LocalHttpHost host_;
  fs::path folder_;
  fs::path executable_;
};

TEST_F(UpdaterAgainstLocalHost, InstallsACorrectlySignedPackageWithProgress) {
  const auto signer = test::SigningKey::generate();
  // The progress callbacks must add up to the full 300,000 bytes and report that size as the
  // total.
  const std::string package(300'000, 'P');
  publish(package, signer.sign(package));
  const Updater subject = updater(signer.public_key_setting());
  const auto offer = subject.check();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "4.1.0");

  std::uint64_t received = 0, announced = 0;
  subject.download_and_install(*offer, [&](std::uint64_t chunk, std::uint64_t total) {
    received += chunk;
    announced = total;
  });
  EXPECT_EQ(received, package.size());
  EXPECT_EQ(announced, package.size());
  EXPECT_EQ(read_all(executable_), package);
  EXPECT_EQ(fs::status(executable_).permissions(), fs::perms(0750));
  // Only the executable may remain in the folder, so download temporaries must be cleaned up.
  for (const auto& item : fs::directory_iterator(folder_)) EXPECT_EQ(item.path(), executable_) << "no leftovers";
}

TEST_F(UpdaterAgainstLocalHost, RefusesATamperedPackageAndKeepsTheProgram) {
  const auto signer = test::SigningKey::generate();
  const std::string package = "genuine package";
  std::string tampered = package;
  tampered[0] = 'G';
  // The signature covers the genuine bytes but the host serves the altered ones, so verification
  // after download must fail.
  publish(tampered, signer.sign(package));
  const Updater subject = updater(signer.public_key_setting());
  const auto offer = subject.check();
  ASSERT_TRUE(offer);
  EXPECT_THROW(subject.download_and_install(*offer, {}), UpdateError);
  EXPECT_EQ(read_all(executable_), "old program");
}

TEST_F(UpdaterAgainstLocalHost, RefusesAPackageSignedWithAnotherKey) {
  const auto signer = test::SigningKey::generate();
  const auto intruder = test::SigningKey::generate();
  publish("intruder's program", intruder.sign("intruder's program"));
  const Updater subject = updater(signer.public_key_setting());
  // check is dereferenced directly because the published 4.1.0 is always newer than 4.0.0.
  EXPECT_THROW(subject.download_and_install(*subject.check(), {}), UpdateError);
  EXPECT_EQ(read_all(executable_), "old program");
}

TEST_F(UpdaterAgainstLocalHost, ReportsUnreachableAndMissingFiles) {
  const auto signer = test::SigningKey::generate();
  try {
    // Nothing is published yet, so the host answers 404, and the error must name the manifest
    // path.
    updater(signer.public_key_setting()).check();
    FAIL() << "a missing manifest was read";
  } catch (const UpdateError& error) {
    EXPECT_NE(std::string(error.what()).find("/update_json/orvana.json"), std::string::npos) << error.what();
  }
  host_.put("/update_json/orvana.json", "{not json");
  EXPECT_THROW(updater(signer.public_key_setting()).check(), UpdateError);
  host_.put("/update_json/orvana.json", R"({"version":"4.0.0","url":"x","signature":"y"})");
  // An equal version yields no offer, so the placeholder url and signature are never used.
  EXPECT_FALSE(updater(signer.public_key_setting()).check()) << "same version: nothing offered";
}

}  // namespace
}  // namespace orvana::shell
