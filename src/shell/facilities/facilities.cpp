/*
 * Builds the table of operations the page can call by facility and operation name. The app, os and
 * process operations are registered here, and the file system, path, shell and updater operations
 * are added by their own grant functions. call forwards each request to that table unchanged.
 */
#include "shell/facilities/facilities.hpp"

#include <sys/utsname.h>

#include "shell/facilities/fs_operations.hpp"
#include "shell/facilities/path_operations.hpp"
#include "shell/facilities/shell_commands.hpp"
#include "shell/facilities/updater_operations.hpp"

namespace orvana::shell {

std::string os_type() {
#if defined(__APPLE__)
  return "Darwin";
#elif defined(_WIN32)
  return "Windows_NT";
#else
  return "Linux";
#endif
}

std::string os_arch() {
  struct utsname name {};
  // Returns the machine field of uname, such as "x86_64", or "unknown" when the call fails.
  if (uname(&name) == 0) return name.machine;
  return "unknown";
}

Facilities::Facilities(FacilitySettings settings, EventSink events, UiPoster post_to_ui)
    : settings_(std::move(settings)),
      events_(std::move(events)),
      updater_(std::make_unique<UpdaterOperations>(settings_.updater, events_, std::move(post_to_ui))) {
  table_.grant_sync("app", "getVersion", [this](const Json&) -> Json { return settings_.app_version; });
  table_.grant_sync("app", "getShellVersion", [this](const Json&) -> Json { return settings_.shell_version; });
  table_.grant_sync("app", "getName", [this](const Json&) -> Json { return settings_.app_name; });
  table_.grant_sync("os", "type", [](const Json&) -> Json { return os_type(); });
  table_.grant_sync("os", "arch", [](const Json&) -> Json { return os_arch(); });
  table_.grant_sync("process", "relaunch", [this](const Json&) -> Json {
    // Throws FacilityError when no relaunch function was configured; otherwise it relaunches and
    // returns null.
    if (!settings_.relaunch) throw FacilityError("relaunching is not available");
    settings_.relaunch();
    return nullptr;
  });
  grant_fs_operations(table_);
  grant_path_operations(table_, settings_.identifier);
  grant_shell_operations(table_, settings_, events_);
  updater_->grant(table_);
}

Facilities::~Facilities() = default;

void Facilities::call(std::string_view facility, std::string_view operation, const Json& args,
                      const Responder& responder) const {
  table_.call(facility, operation, args, responder);
}

}  // namespace orvana::shell
