// The in-app update of the real executable, end to end (builds with
// ORVANA_WEBDRIVER=ON and ORVANA_TEST_UPDATE_HOST=ON only): a copy of the app
// finds an offer on a local update host, the user presses "一键更新" in the
// Update dialog, and the signed package either replaces the copy and is
// started in its place, or — tampered with — is refused with the failed face
// while the copy stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_process.hpp"
#include "local_http_host.hpp"
#include "minisign_signer.hpp"
#include "webdriver_session.hpp"

namespace orvana::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The "new version": a program that records that it was started, and from where.
const std::string kNewVersion =
    "#!/bin/sh\n"
    "printf '9.9.9 %s\\n' \"$0\" > \"$(dirname \"$0\")/relaunched\"\n";

class InAppUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
    ASSERT_TRUE(wait_for([] { return port_free(kPreviewPort); }, 60s));
    root_ = per_test_folder("orvana-update");
    fs::create_directories(root_ / "app");
    app_ = root_ / "app" / "orvana";
    fs::copy_file(ORVANA_APP, app_);
    original_ = read_file(app_);
  }
  void TearDown() override {
    ::unsetenv("ORVANA_TEST_UPDATE_ENDPOINT");
    ::unsetenv("ORVANA_TEST_UPDATE_PUBLIC_KEY");
    if (!root_.empty()) fs::remove_all(root_);
  }

  // Offers version 9.9.9, signed by `key`, whose package the host serves as `served`.
  void offer(const SigningKey& key, const std::string& served) {
    host_.put("/orvana-9.9.9", served);
    const Json manifest = {{"version", "9.9.9"},
                           {"notes", "更快__zj__更稳__zj__更小"},
                           {"pub_date", "2026-12-20 10:00:00"},
                           {"platforms",
                            {{"linux-x86_64", {{"url", host_.url("/orvana-9.9.9")}, {"signature", key.sign(kNewVersion)}}}}}};
    host_.put("/update.json", manifest.dump());
    ::setenv("ORVANA_TEST_UPDATE_ENDPOINT", host_.url("/update.json").c_str(), 1);
    ::setenv("ORVANA_TEST_UPDATE_PUBLIC_KEY", key.public_key_setting().c_str(), 1);
  }

  // Waits for the Update dialog's offer, checks what it says and presses "一键更新".
  void accept_offer(WebDriverSession& driver) {
    const auto button = driver.find("//*[@data-testid='update']//button[contains(., '一键更新')]", 60s);
    ASSERT_TRUE(button) << "no update offer was shown";
    const Json shown = driver.execute(
        "const dialog = document.querySelector('[data-testid=update]');"
        "return [dialog.querySelector('.headline').textContent.trim(),"
        "        [...dialog.querySelectorAll('[data-testid=note]')].map((n) => n.textContent.trim())];");
    EXPECT_EQ(shown, Json::array({"有新版本 9.9.9 可用，当前版本 4.0.0", {"1.更快", "2.更稳", "3.更小"}}));
    EXPECT_TRUE(driver.click(*button).value("value", Json()).is_null());
  }

  fs::path root_;
  fs::path app_;
  std::string original_;
  LocalHttpHost host_;
};

TEST_F(InAppUpdate, SignedPackageIsInstalledAndStartedInPlaceOfTheApp) {
  const auto key = SigningKey::generate();
  offer(key, kNewVersion);
  {
    WebDriverSession driver(app_, root_ / "home");
    accept_offer(driver);
    ASSERT_TRUE(wait_for([&] { return fs::exists(root_ / "app" / "relaunched"); }, 60s))
        << "the new version was never started";
  }
  EXPECT_EQ(read_file(root_ / "app" / "relaunched"), "9.9.9 " + app_.string() + "\n");
  const std::string installed = read_file(app_);
  EXPECT_TRUE(installed == kNewVersion) << "the program file was not replaced (" << installed.size() << " bytes)";
  EXPECT_EQ(fs::status(app_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  // The old app has gone: its preview port is free again.
  EXPECT_TRUE(wait_for([] { return port_free(kPreviewPort); }, 10s));
}

TEST_F(InAppUpdate, TamperedPackageIsRefusedWithTheFailedFace) {
  const auto key = SigningKey::generate();
  std::string tampered = kNewVersion;
  tampered.replace(tampered.find("9.9.9"), 5, "6.6.6");
  offer(key, tampered);
  WebDriverSession driver(app_, root_ / "home");
  accept_offer(driver);
  EXPECT_TRUE(driver.find("//*[@data-testid='update']//p[contains(., '更新失败，请稍后重试')]", 60s))
      << "the failed face was not shown";
  EXPECT_EQ(driver.execute("return document.querySelector('[data-testid=update-progress]')"), Json());
  EXPECT_TRUE(read_file(app_) == original_) << "the program file was changed";
  EXPECT_FALSE(fs::exists(root_ / "app" / "relaunched"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "app"), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
  EXPECT_TRUE(port_accepts(kPreviewPort)) << "the app did not keep running";
}

}  // namespace
}  // namespace orvana::test
