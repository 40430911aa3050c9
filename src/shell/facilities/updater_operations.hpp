#pragma once
#include <memory>
#include <optional>
#include <thread>

#include "shell/facilities/facility_settings.hpp"
#include "shell/facilities/facility_table.hpp"

namespace orvana::shell {

// The updater facility: "check" remembers the offer it found, and
// "downloadAndInstall" installs that offer with progress and status events.
// The network and the installation run on one worker thread at a time.
class UpdaterOperations {
 public:
  UpdaterOperations(const UpdaterSettings& settings, EventSink events, UiPoster post_to_ui);
  ~UpdaterOperations();
  void grant(FacilityTable& table);

 private:
  void run_in_background(std::function<void()> work);
  void check(const Responder& responder);
  void download_and_install(const Responder& responder);

  Updater updater_;
  EventSink events_;
  UiPoster post_to_ui_;
  std::shared_ptr<std::optional<UpdateOffer>> offer_;  // touched on the UI thread only
  bool busy_ = false;
  std::jthread worker_;
};

}  // namespace orvana::shell
