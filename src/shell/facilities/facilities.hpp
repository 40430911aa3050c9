#pragma once
#include <memory>
#include <string_view>

#include "shell/facilities/facility_settings.hpp"
#include "shell/facilities/facility_table.hpp"

namespace orvana::shell {

class UpdaterOperations;

// Everything the page may ask of the shell besides host commands: the granted
// operations of the events, app, fs, path, os, process, shell, opener and
// updater facilities. Anything else (window management, notifications,
// dialogs, exiting, sidecars, the HTTP client) is refused with a text naming
// the facility and the operation.
//
// call() runs on the UI thread; operations that take time finish on worker
// threads or the GLib main loop and settle through `post_to_ui`.
class Facilities {
 public:
  Facilities(FacilitySettings settings, EventSink events, UiPoster post_to_ui);
  ~Facilities();
  Facilities(const Facilities&) = delete;
  Facilities& operator=(const Facilities&) = delete;

  void call(std::string_view facility, std::string_view operation, const Json& args, const Responder& responder) const;

 private:
  FacilitySettings settings_;
  EventSink events_;
  FacilityTable table_;
  std::unique_ptr<UpdaterOperations> updater_;
};

// "Linux", "Darwin" or "Windows_NT"; and the processor architecture ("x86_64").
std::string os_type();
std::string os_arch();

}  // namespace orvana::shell
