#include "main/app_config.hpp"

#include "main/relaunch.hpp"
#include "orvana/packaged_ui.hpp"
#include "orvana/settings.hpp"
#include "shell/updater/update_manifest.hpp"

namespace orvana::app {

shell::ShellConfig app_config() {
  shell::ShellConfig config;
  config.product_name = std::string(settings::productName);
  config.identifier = std::string(settings::identifier);
  config.window = shell::WindowDefinition{"main", "index.html", "", 800, 600, true, true};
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
  facilities.opener_program = "xdg-open";
  facilities.updater = shell::UpdaterSettings{std::string(settings::updateEndpoint),
                                              std::string(settings::updatePublicKey), std::string(settings::version),
                                              shell::update_target(), executable_path()};
  facilities.relaunch = [] { relaunch(); };
  return config;
}

}  // namespace orvana::app
