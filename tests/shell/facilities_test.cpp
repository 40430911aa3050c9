/*
 * Tests Facilities, which takes a facility name, an operation and JSON arguments and settles each
 * call through a responder. Per-facility checks cover app, os, path, fs, shell, opener, updater
 * and refusals. The fixture builds one Facilities on first use from settings that point into a
 * per-test temporary folder, and records emitted events in events_. Each call is awaited with
 * recording_responder and spin_until. The fields are copied into the settings when Facilities is
 * built, so a test that changes update_endpoint_ or public_key_ must do so before the first call
 * or reset facilities_. A shell script named agent serves as the granted program: "--echo" reads
 * one line and replies, "--deaf" never reads, and any other argument prints its two arguments and
 * exits with 3.
 */
#include "shell/facilities/facilities.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "local_http_host.hpp"
#include "main_loop.hpp"
#include "minisign_signer.hpp"
#include "shell/ui_thread.hpp"
#include "shell/updater/base64.hpp"
#include "../com/settle_queue.hpp"

namespace orvana::shell {
namespace {

namespace fs = std::filesystem;
using test::Settlement;

class FacilitiesTest : public testing::Test {
 protected:
  // As the app does at start-up: a child that went away is a write error, not a signal.
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
  void SetUp() override {
    // Process id plus test name keeps parallel runs and successive tests apart; the folder is
    // removed first to clear leftovers of an earlier run.
    folder_ = fs::temp_directory_path() / ("orvana-facilities-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Stand-ins for the installer agent and the desktop's opener.
    write_script("agent",
                 "#!/bin/sh\n"
                 "if [ \"$1\" = --echo ]; then read line; echo \"got:$line\"; exec sleep 30; fi\n"
                 "if [ \"$1\" = --deaf ]; then exec sleep 30; fi\n"
                 "echo \"args:$1|$2\"\necho 'Install Successful'\necho 'warn' >&2\nexit 3\n");
    // The opener writes its first argument, with no newline, to "opened", so the test can compare
    // the exact text handed over.
    write_script("opener", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (folder_ / "opened").string() + "\"\n");
    executable_ = folder_ / "program";
    // Starts as the text "old": a successful install replaces it with the package, and a failed
    // one must leave it alone.
    std::ofstream(executable_) << "old";
    fs::permissions(executable_, fs::perms(0755));
  }
  void TearDown() override {
    // Facilities is destroyed before the folder holding its scripts and executable is removed.
    facilities_.reset();
    fs::remove_all(folder_);
  }

  void write_script(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
    fs::permissions(folder_ / name, fs::perms(0755));
  }

  Facilities& facilities() {
    if (!facilities_) {
      FacilitySettings settings;
      settings.app_name = "Orvana";
      settings.app_version = "4.0.0";
      settings.shell_version = "2.50.6";
      settings.identifier = "com.tamsel.orvana";
      // Exactly two program names are granted: one runs the agent script, the other names a path
      // that does not exist.
      settings.shell_programs = {{"upia-mac", (folder_ / "agent").string()}, {"upia-win", "/nonexistent/agent.exe"}};
      settings.opener_program = (folder_ / "opener").string();
      settings.updater = UpdaterSettings{update_endpoint_, public_key_, "4.0.0", "linux-x86_64", executable_};
      settings.relaunch = [this] { ++relaunches_; };
      facilities_ = std::make_unique<Facilities>(
          settings, [this](std::string_view event, const Json& payload) { events_.emplace_back(event, payload); },
          &post_to_ui);
    }
    return *facilities_;
  }

  // When spin_until gives up, a failure is recorded and a rejection "never settled" is returned,
  // so the caller's own expectations still run.
  Settlement call(const char* facility, const char* operation, const Json& args = Json::object()) {
    std::optional<Settlement> settled;
    facilities().call(facility, operation, args, test::recording_responder(settled));
    EXPECT_TRUE(test::spin_until([&] { return settled.has_value(); })) << facility << "." << operation;
    return settled.value_or(Settlement{false, nullptr, "never settled"});
  }
  // ok expects the call to resolve and returns its value; error below expects a rejection and
  // returns its message.
  Json ok(const char* facility, const char* operation, const Json& args = Json::object()) {
    const Settlement settled = call(facility, operation, args);
    EXPECT_TRUE(settled.resolved) << facility << "." << operation << ": " << settled.error;
    return settled.value;
  }
  std::string error(const char* facility, const char* operation, const Json& args = Json::object()) {
    const Settlement settled = call(facility, operation, args);
    EXPECT_FALSE(settled.resolved) << facility << "." << operation << " succeeded";
    return settled.error;
  }
  std::string path(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_;
  fs::path executable_;
  // Nothing is expected to serve this address; the failure test checks that the check error names
  // its host and port.
  std::string update_endpoint_ = "http://127.0.0.1:9/update_json/orvana.json";
  std::string public_key_;
  int relaunches_ = 0;
  std::vector<std::pair<std::string, Json>> events_;
  std::unique_ptr<Facilities> facilities_;
};

TEST_F(FacilitiesTest, RefusesWhatIsNotGrantedNamingFacilityAndOperation) {
  const std::pair<const char*, const char*> refused[] = {
      {"window", "hide"},        {"window", "close"},     {"window", "center"},   {"window", "setTitle"},
      {"window", "startDragging"}, {"notification", "sendNotification"}, {"dialog", "open"}, {"dialog", "message"},
      {"process", "exit"},       {"app", "hide"},         {"shell", "sidecar"},   {"http", "fetch"},
      {"fs", "chmod"},           {"updater", "uninstall"}, {"FS", "exists"},      {"", ""}};
  // Refusals share one message form. This covers unknown operations of granted facilities, "FS",
  // which differs only in case, and empty names.
  for (const auto& [facility, operation] : refused)
    EXPECT_EQ(error(facility, operation), std::string("facility \"") + facility + "\" does not allow \"" + operation + "\"");
}

TEST_F(FacilitiesTest, AppAndOsReportTheirTexts) {
  EXPECT_EQ(ok("app", "getVersion"), "4.0.0");
  EXPECT_EQ(ok("app", "getShellVersion"), "2.50.6");
  EXPECT_EQ(ok("app", "getName"), "Orvana");
  EXPECT_EQ(ok("os", "type"), "Linux");
  utsname name{};
  uname(&name);
  // Must equal uname's machine field, e.g. "x86_64".
  EXPECT_EQ(ok("os", "arch"), name.machine);
  // relaunch calls the settings' relaunch callback; the counter shows it ran once.
  ok("process", "relaunch");
  EXPECT_EQ(relaunches_, 1);
}

TEST_F(FacilitiesTest, FileSystemOperationsWorkOnAnyAbsolutePath) {
  const std::string nested = path("a/b/c");
  EXPECT_EQ(ok("fs", "exists", {{"path", nested}}), false);
  ok("fs", "mkdir", {{"path", nested}, {"recursive", true}});
  EXPECT_EQ(ok("fs", "exists", {{"path", nested}}), true);
  ok("fs", "mkdir", {{"path", nested}, {"recursive", true}});  // an existing folder is no error then

  const std::string manifest = nested + "/manifest.json";
  // Non-ASCII UTF-8 contents must round-trip unchanged.
  ok("fs", "writeTextFile", {{"path", manifest}, {"contents", "{\"name\":\"插件\"}"}});
  EXPECT_EQ(ok("fs", "readTextFile", {{"path", manifest}}), "{\"name\":\"插件\"}");

  // The explicit length keeps the leading zero byte, where a C-string constructor would stop.
  // Binary data crosses the interface as Base64 both ways.
  const std::string bytes("\x00\x01\xff\xfe xdx", 8);
  const std::string package = path("tamsel22.xdx");
  ok("fs", "writeFile", {{"path", package}, {"data", base64_encode(bytes)}});
  EXPECT_EQ(base64_decode(ok("fs", "readFile", {{"path", package}}).get<std::string>()), bytes);

  ok("fs", "copyFile", {{"fromPath", package}, {"toPath", path("copy.xdx")}});
  ok("fs", "rename", {{"oldPath", path("copy.xdx")}, {"newPath", path("a/moved.xdx")}});
  Json listing = ok("fs", "readDir", {{"path", path("a")}});
  // readDir's order is not relied on, so entries are sorted by name before comparing. Each entry
  // carries three type flags.
  std::sort(listing.begin(), listing.end(), [](const Json& x, const Json& y) { return x["name"] < y["name"]; });
  EXPECT_EQ(listing.dump(), R"([{"name":"b","isDirectory":true,"isFile":false,"isSymlink":false},)"
                            R"({"name":"moved.xdx","isDirectory":false,"isFile":true,"isSymlink":false}])");

  // Removing a non-empty folder without "recursive" fails, and the message names the folder.
  EXPECT_NE(error("fs", "remove", {{"path", path("a")}}).find(path("a")), std::string::npos) << "a folder with content";
  ok("fs", "remove", {{"path", path("a")}, {"recursive", true}});
  EXPECT_EQ(ok("fs", "exists", {{"path", path("a")}}), false);
  ok("fs", "remove", {{"path", package}});
  EXPECT_EQ(ok("fs", "exists", {{"path", package}}), false);
}

TEST_F(FacilitiesTest, FileSystemErrorsNameThePathAndTheReason) {
  const std::string missing = path("missing.txt");
  const std::string text = error("fs", "readTextFile", {{"path", missing}});
  EXPECT_NE(text.find(missing), std::string::npos) << text;
  // The reason is the system's text for a missing file.
  EXPECT_NE(text.find("No such file"), std::string::npos) << text;
  EXPECT_NE(error("fs", "readTextFile", {{"path", "relative/file.txt"}}).find("not absolute"), std::string::npos);
  EXPECT_NE(error("fs", "readTextFile", Json::object()).find("\"path\""), std::string::npos);
  EXPECT_NE(error("fs", "writeFile", {{"path", path("x")}, {"data", "***"}}).find("Base64"), std::string::npos);
  // Without "recursive", mkdir fails when parent folders are missing.
  EXPECT_NE(error("fs", "mkdir", {{"path", path("x/y/z")}}).find(path("x/y/z")), std::string::npos);
  EXPECT_NE(error("fs", "remove", {{"path", missing}}).find(missing), std::string::npos);
}

TEST_F(FacilitiesTest, PathsAreThePerUserFoldersAndJoin) {
  const std::string data_home = g_get_user_data_dir();
  // appDataDir and appCacheDir append the identifier to GLib's per-user data and cache folders;
  // dataDir and localDataDir are both the data folder itself.
  EXPECT_EQ(ok("path", "appDataDir"), data_home + "/com.tamsel.orvana");
  EXPECT_EQ(ok("path", "dataDir"), data_home);
  EXPECT_EQ(ok("path", "localDataDir"), data_home);
  EXPECT_EQ(ok("path", "homeDir"), std::string(g_get_home_dir()));
  EXPECT_EQ(ok("path", "appCacheDir"), std::string(g_get_user_cache_dir()) + "/com.tamsel.orvana");
  EXPECT_EQ(ok("path", "join", {{"paths", {data_home, "Adobe", "UXP", "Plugins", "External"}}}),
            data_home + "/Adobe/UXP/Plugins/External");
  // Slashes at the joins are not doubled: "/a/" + "b/" + "xdx" gives "/a/b/xdx". A "paths" that is
  // not an array is rejected, naming the argument.
  EXPECT_EQ(ok("path", "join", {{"paths", {"/a/", "b/", "xdx"}}}), "/a/b/xdx");
  EXPECT_NE(error("path", "join", {{"paths", "/a"}}).find("paths"), std::string::npos);
}

TEST_F(FacilitiesTest, ShellRunsOnlyTheTwoNamedCommandsWithAnyArguments) {
  // execute waits for the exit and returns code, signal and output. Signal is null on a normal
  // exit, and the final newline is trimmed from stdout and stderr. "$1|$2" shows that an argument
  // with a space arrives as one argument.
  const Json result = ok("shell", "execute", {{"program", "upia-mac"}, {"args", {"--install", "/tmp/my plugin.xdx"}}});
  EXPECT_EQ(result["code"], 3);
  EXPECT_TRUE(result["signal"].is_null());
  EXPECT_EQ(result["stdout"], "args:--install|/tmp/my plugin.xdx\nInstall Successful");
  EXPECT_EQ(result["stderr"], "warn");

  // Names must match exactly: a change of case, a trailing space, a real path or an empty name is
  // refused.
  for (const char* name : {"sh", "UPIA-MAC", "upia-mac ", "/bin/sh", ""})
    EXPECT_EQ(error("shell", "execute", {{"program", name}, {"args", Json::array()}}),
              std::string("shell command \"") + name + "\" is not allowed");
  // Granted, but its program is not on this machine: a run failure, not a refusal.
  const std::string missing = error("shell", "execute", {{"program", "upia-win"}, {"args", {"/install", "x"}}});
  EXPECT_NE(missing.find("cannot run /nonexistent/agent.exe"), std::string::npos) << missing;
}

TEST_F(FacilitiesTest, SpawnedCommandsStreamTheirOutputAsEvents) {
  const Json spawned = ok("shell", "spawn", {{"program", "upia-mac"}, {"args", {"a", "b"}}});
  const int pid = spawned["pid"];
  ASSERT_TRUE(test::spin_until([&] {
    return std::any_of(events_.begin(), events_.end(), [](const auto& e) { return e.first == "shell://close"; });
  }));
  std::vector<std::string> seen;
  for (const auto& [event, payload] : events_) {
    EXPECT_EQ(payload["pid"], pid);
    seen.push_back(event + " " + (payload.contains("line") ? payload["line"].get<std::string>() : payload["code"].dump()));
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), "shell://stdout Install Successful"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "shell://stderr warn"), seen.end());
  EXPECT_EQ(seen.back(), "shell://close 3");
  // Once closed, the pid is no longer known, so kill is rejected.
  EXPECT_NE(error("shell", "kill", {{"pid", pid}}).find("no running command"), std::string::npos);
}

TEST_F(FacilitiesTest, SpawnedCommandsTakeInputAndEndWhenKilled) {
  const int pid = ok("shell", "spawn", {{"program", "upia-mac"}, {"args", {"--echo"}}})["pid"];
  // Two writes asked for at once reach the child whole and in order.
  std::optional<Settlement> first, second;
  // Both writes are issued before either settles; the child must read "你好 plugin" as one line, so
  // the bytes arrive whole and in order. The second write's newline completes the child's read.
  facilities().call("shell", "write", {{"pid", pid}, {"data", "你好 "}}, test::recording_responder(first));
  facilities().call("shell", "write", {{"pid", pid}, {"data", "plugin\n"}}, test::recording_responder(second));
  ASSERT_TRUE(test::spin_until([&] { return first && second; }));
  EXPECT_TRUE(first->resolved) << first->error;
  EXPECT_TRUE(second->resolved) << second->error;
  const auto saw = [&](const std::string& event, const Json& payload) {
    return std::any_of(events_.begin(), events_.end(), [&](const auto& e) { return e.first == event && e.second == payload; });
  };
  EXPECT_TRUE(test::spin_until([&] { return saw("shell://stdout", {{"pid", pid}, {"line", "got:你好 plugin"}}); }));

  ok("shell", "kill", {{"pid", pid}});
  // A killed child's close event has a null code and SIGKILL as its signal.
  EXPECT_TRUE(test::spin_until([&] { return saw("shell://close", {{"code", nullptr}, {"signal", SIGKILL}, {"pid", pid}}); }))
      << "no close event for the killed command";
  for (const char* operation : {"write", "kill"})
    EXPECT_EQ(error("shell", operation, {{"pid", pid}, {"data", "x"}}), "no running command has the id " + std::to_string(pid));
  EXPECT_EQ(error("shell", "write", {{"pid", "1"}, {"data", "x"}}), "argument \"pid\" must be a number");
}

TEST_F(FacilitiesTest, AWriteToAChildThatStopsReadingWaitsWithoutHoldingUpTheWindow) {
  const int pid = ok("shell", "spawn", {{"program", "upia-mac"}, {"args", {"--deaf"}}})["pid"];
  // Far more than a pipe holds, so the write cannot finish while nobody reads.
  std::optional<Settlement> write;
  // One MiB, with a child that never reads, so the write stays pending.
  facilities().call("shell", "write", {{"pid", pid}, {"data", std::string(1 << 20, 'x')}}, test::recording_responder(write));
  // A later call still completes while that write is pending, so the write does not block the
  // thread that serves calls.
  EXPECT_EQ(ok("app", "getVersion"), "4.0.0");
  EXPECT_FALSE(write.has_value()) << "a write nobody reads settled: " << (write ? write->error : "");

  ok("shell", "kill", {{"pid", pid}});
  ASSERT_TRUE(test::spin_until([&] { return write.has_value(); }));
  EXPECT_FALSE(write->resolved);
  // The kill makes the pending write fail; rfind at position 0 tests that the message starts with
  // the prefix.
  EXPECT_EQ(write->error.rfind("cannot write to the command: ", 0), 0u) << write->error;
  // Ended by the kill, not by running its course while the window sat in the write.
  const auto closed = [&] {
    return std::find_if(events_.begin(), events_.end(), [](const auto& e) { return e.first == "shell://close"; });
  };
  ASSERT_TRUE(test::spin_until([&] { return closed() != events_.end(); }));
  // The close shows SIGKILL rather than exit code 3 or a normal end of the child's sleep.
  EXPECT_EQ(closed()->second, Json({{"code", nullptr}, {"signal", SIGKILL}, {"pid", pid}}));
}

TEST_F(FacilitiesTest, OpenerHandsAnyTextToTheDefaultHandler) {
  const std::string address = "https://www.orvana.example/help?a=1&b=2";
  // A text with a query string and "&" must reach the opener as one unchanged argument.
  ok("opener", "open", {{"path", address}});
  const fs::path opened = folder_ / "opened";
  // The opener runs without being awaited, so the test waits until the file has content.
  ASSERT_TRUE(test::spin_until([&] { return fs::exists(opened) && fs::file_size(opened) > 0; }));
  std::ifstream in(opened);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), address);
}

TEST_F(FacilitiesTest, UpdaterChecksInstallsAndReportsProgress) {
  test::LocalHttpHost host;
  const auto signer = test::SigningKey::generate();
  const std::string package(200'000, 'N');
  host.put("/pkg", package);
  host.put("/update_json/orvana.json",
           Json{{"version", "4.2.0"},
                {"notes", "新功能__zj__修复"},
                {"pub_date", "2026-12-01 08:00:00"},
                {"url", host.url("/pkg")},
                {"signature", signer.sign(package)}}
               .dump());
  update_endpoint_ = host.url("/update_json/orvana.json");
  public_key_ = signer.public_key_setting();

  // Installing before a check rejects, because no update is known yet.
  EXPECT_EQ(error("updater", "downloadAndInstall"), "no update to install: check for one first");
  // check renames fields: notes become body and pub_date becomes date. It adds currentVersion from
  // the settings.
  EXPECT_EQ(ok("updater", "check").dump(),
            R"({"version":"4.2.0","currentVersion":"4.0.0","date":"2026-12-01 08:00:00","body":"新功能__zj__修复"})");
  // Install resolves with null, and the executable's bytes become the package.
  EXPECT_TRUE(ok("updater", "downloadAndInstall").is_null());
  std::ifstream in(executable_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), package);

  std::uint64_t progressed = 0;
  std::vector<std::string> statuses;
  // The progress chunkLength values must add up to the package size, each event naming the full
  // contentLength. The status must go PENDING then DONE.
  for (const auto& [event, payload] : events_) {
    if (event == "updater://progress") {
      progressed += payload["chunkLength"].get<std::uint64_t>();
      EXPECT_EQ(payload["contentLength"], package.size());
    } else if (event == "updater://status") {
      statuses.push_back(payload["status"]);
    }
  }
  EXPECT_EQ(progressed, package.size());
  EXPECT_EQ(statuses, (std::vector<std::string>{"PENDING", "DONE"}));
}

TEST_F(FacilitiesTest, UpdaterFailuresRejectAndReportTheError) {
  // This runs against the default endpoint; the error names its host and port.
  EXPECT_NE(error("updater", "check").find("127.0.0.1:9"), std::string::npos);

  test::LocalHttpHost host;
  const auto signer = test::SigningKey::generate();
  host.put("/pkg", "tampered");
  host.put("/update_json/orvana.json",
           Json{{"version", "4.2.0"}, {"url", host.url("/pkg")}, {"signature", signer.sign("original")}}.dump());
  update_endpoint_ = host.url("/update_json/orvana.json");
  public_key_ = signer.public_key_setting();
  // Reset so that the next call builds Facilities with the new endpoint and key.
  facilities_.reset();
  ok("updater", "check");
  // The signature covers different bytes than those served, so verification fails. The last event
  // is an ERROR status and the executable is left unchanged.
  EXPECT_NE(error("updater", "downloadAndInstall").find("does not match its signature"), std::string::npos);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back().first, "updater://status");
  EXPECT_EQ(events_.back().second["status"], "ERROR");
  std::ifstream in(executable_);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

}  // namespace
}  // namespace orvana::shell
