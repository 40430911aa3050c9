#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_table.hpp"
#include "shell/facilities/facility_settings.hpp"
#include "shell/responder.hpp"
#include "shell/window_handle.hpp"

namespace orvana::shell {

// One entry of a submenu; an empty id makes a separator.
struct MenuEntry {
  std::string id;
  std::string label;
};
struct Submenu {
  std::string title;
  std::vector<MenuEntry> entries;
};
using AppMenu = std::vector<Submenu>;
using MenuHandler = std::function<void(std::string_view id)>;

// The one window the shell creates.
struct WindowDefinition {
  std::string label;
  std::string page;  // path of the packaged page it loads, "index.html"
  std::string title;
  int width = 800;
  int height = 600;
  bool resizable = true;
  bool transparent = true;
};

struct ShellConfig {
  std::string product_name;
  std::string identifier;  // names the per-user data folder
  WindowDefinition window;
  FacilitySettings facilities;
  const AssetTable* assets = nullptr;
};

class AppShell;
// Runs once the window exists and its page is loading; throwing stops start-up.
using SetupStep = std::function<void(AppShell&)>;
using CommandHandler = std::function<void(std::string_view name, const Json& args, const Responder&)>;

// Everything the shell is given before it runs, in this order.
struct ShellParts {
  AppMenu menu;
  MenuHandler on_menu;
  SetupStep setup;
  CommandHandler commands;
  ShellConfig config;
  // Optional: sees every call from the page ("invoke" or the facility, then
  // the command or operation) before it runs; for measurements and tests.
  std::function<void(std::string_view kind, std::string_view name)> observe_call;
};

// Start-up failed; the text says why.
class ShellRunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The running shell, as the setup step sees it.
class AppShell {
 public:
  virtual ~AppShell() = default;
  // The window with this label, or nullptr.
  virtual std::shared_ptr<WindowHandle> window(std::string_view label) const = 0;
  virtual GtkWindow* native_window(std::string_view label) const = 0;
};

// Creates the window and loads its page, runs the setup step, then the event
// loop until the window closes. Returns the exit status; throws ShellRunError
// when the display cannot be opened or the setup step fails.
int run_shell(ShellParts parts);

}  // namespace orvana::shell
