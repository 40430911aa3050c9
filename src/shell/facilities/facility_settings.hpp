#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/responder.hpp"
#include "shell/updater/updater.hpp"

namespace orvana::shell {

// Sends an event to the page's listeners; called on the UI thread.
using EventSink = std::function<void(std::string_view event, const Json& payload)>;

// What the facilities need from the application. The application fills it
// from the compiled-in configuration; tests fill it with their own programs.
struct FacilitySettings {
  std::string app_name;
  std::string app_version;
  std::string shell_version;
  std::string identifier;  // names the per-user folders
  // Shell commands the page may run, by name, each bound to a fixed program.
  std::map<std::string, std::string, std::less<>> shell_programs;
  // Opens a path or address with the desktop's default handler.
  std::string opener_program = "xdg-open";
  UpdaterSettings updater;
  // Restarts the application; does not return in the application.
  std::function<void()> relaunch;
};

}  // namespace orvana::shell
