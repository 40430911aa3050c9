// The real window under a virtual display, in this process: the shell serves
// a small packaged page that exercises the bridge and reports back through a
// test command, while a plugin connects to the preview server.
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "main/app_config.hpp"
#include "main/app_menu.hpp"
#include "main/setup_step.hpp"
#include "com/command_dispatcher.hpp"
#include "shell/app_shell.hpp"
#include "shell/ui_thread.hpp"

namespace orvana::test_assets {
// Page packaged into the test build; it is put in place of the app's own assets so the shell
// serves it instead of the real interface.
extern const shell::AssetTable bridge_page;
}

namespace orvana::app {
namespace {

using shell::Json;
namespace beast = boost::beast;

// A companion plugin that connects and sends one heartbeat, then stays connected.
void run_plugin(std::stop_token stop, unsigned short port) {
  boost::asio::io_context context;
  beast::websocket::stream<boost::asio::ip::tcp::socket> socket(context);
  socket.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
  socket.handshake("127.0.0.1:" + std::to_string(port), "/");
  // A single text frame; the page's pluginConnect listener reports it, and the test quits only
  // after that report arrives.
  socket.write(boost::asio::buffer(std::string(R"({"action":"pluginHeart"})")));
  while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  beast::error_code ignored;
  socket.close(beast::websocket::close_code::normal, ignored);
}

TEST(RealWindow, PageAndHostTalkThroughTheBridge) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
  // A folder named after the process id, so concurrent runs do not share data or cache; the XDG
  // variables point the app's folders into it.
  const auto home = std::filesystem::temp_directory_path() / ("orvana-window-" + std::to_string(::getpid()));
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  // Only the cache folder is made here; the data folder is left for the app to create, and its
  // existence and owner-only permissions are checked at the end.
  std::filesystem::create_directories(home / "cache");

  shell::MainWindowSlot slot;
  // Set by the setup callback; it must be set before the page reports ready, since that report
  // reads its port.
  server::PreviewServer* server = nullptr;
  std::map<std::string, Json> reports;
  std::jthread plugin;
  // Timing starts here, just before the shell is built, so the figure leaves out process start-up.
  const auto started = std::chrono::steady_clock::now();
  std::optional<double> first_call_ms;

  com::CommandDispatcher commands(&shell::post_to_ui);
  shell::ShellConfig config = app_config();
  config.assets = &test_assets::bridge_page;
  // Records what would go to the default browser.
  std::filesystem::create_directories(home);
  const auto opened = home / "opened.txt";
  const auto opener = home / "opener";
  // The opener script appends its first argument, one URL per line, to opened.txt; owner_all below
  // makes it executable.
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  config.facilities.opener_program = opener.string();
  shell::ShellParts parts{
      build_app_menu(),
      [](std::string_view) {},
      [&](shell::AppShell& shell) { server = &run_setup(shell, slot, "127.0.0.1:0"); },
      [&](std::string_view name, const Json& args, const shell::Responder& responder) {
        // Every command other than report goes to the real dispatcher, so the page exercises the
        // app's own commands and their errors.
        if (name != "report") return commands.dispatch(name, args, responder);
        const std::string what = args.at("name");
        reports[what] = args.at("value");
        responder.resolve(nullptr);
        // The plugin starts only once the page says ready, so its pluginConnect listener is
        // already installed when the heartbeat arrives.
        if (what == "ready") plugin = std::jthread(run_plugin, server->local_endpoint().port());
        // The main loop ends once these three reports are in; any other report still missing then
        // reads as null below, because operator[] inserts a null entry.
        if (reports.contains("pluginConnect") && reports.contains("iframe") && reports.contains("stillHere"))
          gtk_main_quit();
      },
      config,
      [&](std::string_view, std::string_view) {
        if (!first_call_ms)
          first_call_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      }};
  // Ninety-second cap so a page that never reports cannot hang the test; the missing reports then
  // fail the checks.
  g_timeout_add_seconds(90, [](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
  EXPECT_EQ(shell::run_shell(std::move(parts)), 0);
  // Assigning an empty jthread requests stop and joins, so the plugin closes its socket while the
  // server is still running.
  plugin = {};
  if (server) server->stop();

  ASSERT_TRUE(first_call_ms.has_value()) << "the page never called the host";
  std::printf("first bridge call %.0f ms after start-up\n", *first_call_ms);
  RecordProperty("first_bridge_call_ms", static_cast<int>(*first_call_ms));

  EXPECT_EQ(reports["mainWorldHandler"], false) << "the handler lives in the bridge's own world";
  EXPECT_EQ(reports["secureContext"], true);
  EXPECT_EQ(reports["localStorage"], "kept");
  EXPECT_EQ(reports["unknownCommand"].dump(), R"({"ok":false,"error":"command Get_Local_IP not found"})");
  EXPECT_EQ(reports["missingMsg"].dump(),
            R"({"ok":false,"error":"invalid args `msg` for command `start_merged_pdf`: command start_merged_pdf missing required key msg"})");
  EXPECT_EQ(reports["localIp"]["ok"], true);
  EXPECT_TRUE(reports["localIp"]["value"].is_array());
  EXPECT_EQ(reports["refused"].dump(), R"({"ok":false,"error":"facility \"window\" does not allow \"hide\""})");
  EXPECT_EQ(reports["version"].dump(), R"({"ok":true,"value":"4.0.0"})");
  EXPECT_EQ(reports["pageDrag"].dump(), R"({"ok":false,"error":"malformed bridge message","id":"drag-probe"})");
  EXPECT_NE(reports["route"].get<std::string>().find("bridge check"), std::string::npos) << "client routes load the entry page";
  EXPECT_EQ(reports["iframe"].dump(), R"({"bridge":"undefined","handler":false})") << "frames get no bridge";
  EXPECT_EQ(reports["pluginConnect"].dump(), R"({"event":"pluginConnect","windowLabel":"main","payload":true,"id":1})");
  // Uses contains because operator[] would insert the key and make it present.
  EXPECT_FALSE(reports.contains("show_about after unlisten"));
  EXPECT_EQ(reports["stillHere"], "orvana://localhost/") << Json(reports).dump();
  std::string opened_text;
  // The opener may write after the main loop ends, so the file is polled up to 100 times at 50 ms,
  // about 5 s, until a line with link shows up.
  for (int i = 0; i < 100 && opened_text.find("link") == std::string::npos; ++i) {
    std::ifstream in(opened);
    opened_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The link goes to the browser. (The script's jump, made right after the
  // click, may inherit the click's user gesture and go there too.)
  EXPECT_TRUE(opened_text.starts_with("https://www.orvana.example/link\n")) << opened_text;
  EXPECT_TRUE(std::filesystem::exists(home / "data" / "com.tamsel.orvana"));
  EXPECT_EQ(std::filesystem::status(home / "data" / "com.tamsel.orvana").permissions(),
            std::filesystem::perms::owner_all);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace orvana::app
