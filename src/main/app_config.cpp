/*
 * Builds the ShellConfig the shell starts from: the identity and version from the compiled
 * settings, and one 800 by 600 window named main that loads index.html from the packaged asset
 * table. It also fills the facilities: two named shell programs, the opener, the updater and a
 * relaunch callback. The updater's endpoint and public key come from the settings unless a test
 * build overrides them from the environment.
 */
#include "main/app_config.hpp"

#include <cstdlib>

#include "main/relaunch.hpp"
#include "orvana/packaged_ui.hpp"
#include "orvana/settings.hpp"
#include "shell/updater/update_manifest.hpp"

namespace orvana::app {

namespace {

shell::UpdaterSettings updater_settings() {
  // executable_path() returns the path cached on its first call, which main makes at start-up.
  shell::UpdaterSettings updater{std::string(settings::updateEndpoint), std::string(settings::updatePublicKey),
                                 std::string(settings::version), shell::update_target(), executable_path()};
#if ORVANA_TEST_UPDATE_HOST
  // Never in a release: whoever sets these would choose what gets installed.
  if (const char* endpoint = std::getenv("ORVANA_TEST_UPDATE_ENDPOINT")) updater.endpoint = endpoint;
  // Each variable replaces its value only when it is set; otherwise the compiled-in value stays.
  if (const char* key = std::getenv("ORVANA_TEST_UPDATE_PUBLIC_KEY")) updater.public_key = key;
#endif
  return updater;
}

}  // namespace

shell::ShellConfig app_config() {
  shell::ShellConfig config;
  config.product_name = std::string(settings::productName);
  config.identifier = std::string(settings::identifier);
  config.window = shell::WindowDefinition{"main", "index.html", "", 800, 600, true, true};
  // The config stores a pointer to the packaged asset table, an object with static storage.
  config.assets = &assets::packaged_ui;

  shell::FacilitySettings& facilities = config.facilities;
  facilities.app_name = config.product_name;
  facilities.app_version = std::string(settings::version);
  facilities.identifier = config.identifier;
  // Adobe's installer agent, where Adobe's software installs it; the page
  // passes only the arguments.
  facilities.shell_programs = {
      {"upia-mac",
       "/Library/Application Support/Adobe/Adobe Desktop Common/RemoteComponents/UPI/UnifiedPluginInstallerAgent/"
       "UnifiedPluginInstallerAgent.app/Contents/MacOS/UnifiedPluginInstallerAgent"},
      {"upia-win",
       "C:/Program Files/Common Files/Adobe/Adobe Desktop Common/RemoteComponents/UPI/UnifiedPluginInstallerAgent/"
       "UnifiedPluginInstallerAgent.exe"},
  };
  // Links and files are opened by running xdg-open.
  facilities.opener_program = "xdg-open";
  facilities.updater = updater_settings();
  // `relaunch` ends this process, so this callback never returns.
  facilities.relaunch = [] { relaunch(); };
  return config;
}

}  // namespace orvana::app
