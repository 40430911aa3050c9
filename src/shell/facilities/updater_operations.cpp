/*
 * Connects the updater facility to an Updater that runs on a worker thread. Each request starts a
 * background job, and the job posts its result back to the UI thread, where it settles the
 * responder and sends events. busy_ is set when a job starts and cleared only inside that posted
 * result, so a second check or install in between rejects. check stores the offer it found, or
 * clears it, and downloadAndInstall installs a copy of that stored offer.
 */
#include "shell/facilities/updater_operations.hpp"

namespace orvana::shell {

UpdaterOperations::UpdaterOperations(const UpdaterSettings& settings, EventSink events, UiPoster post_to_ui)
    : updater_(settings),
      events_(std::move(events)),
      post_to_ui_(std::move(post_to_ui)),
      offer_(std::make_shared<std::optional<UpdateOffer>>()) {}

UpdaterOperations::~UpdaterOperations() = default;

void UpdaterOperations::grant(FacilityTable& table) {
  table.grant("updater", "check", [this](const Json&, const Responder& responder) { check(responder); });
  table.grant("updater", "downloadAndInstall",
              [this](const Json&, const Responder& responder) { download_and_install(responder); });
}

void UpdaterOperations::run_in_background(std::function<void()> work) {
  busy_ = true;
  if (worker_.joinable()) worker_.join();  // the previous run has already posted its result
  worker_ = std::jthread(std::move(work));
}

void UpdaterOperations::check(const Responder& responder) {
  if (busy_) {
    responder.reject("the updater is busy with another request");
    return;
  }
  run_in_background([this, responder] {
    std::optional<UpdateOffer> found;
    std::string failure;
    try {
      found = updater_.check();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    post_to_ui_([this, responder, found = std::move(found), failure = std::move(failure)] {
      busy_ = false;
      // A failed check leaves the previous offer in place; a successful check replaces it, with an
      // empty offer when no update was found.
      if (!failure.empty()) return responder.reject(failure);
      *offer_ = found;
      if (!found) return responder.resolve(nullptr);
      responder.resolve(Json{{"version", found->version},
                             {"currentVersion", updater_.settings().current_version},
                             {"date", found->date},
                             {"body", found->body}});
    });
  });
}

void UpdaterOperations::download_and_install(const Responder& responder) {
  if (busy_) {
    responder.reject("the updater is busy with another request");
    return;
  }
  // Installing needs an earlier successful check that found an update.
  if (!*offer_) {
    responder.reject("no update to install: check for one first");
    return;
  }
  // PENDING is sent on the UI thread before the worker starts.
  events_("updater://status", Json{{"status", "PENDING"}});
  // The offer is copied into the job, so a later check cannot change what is being installed.
  run_in_background([this, responder, offer = **offer_] {
    std::string failure;
    try {
      updater_.download_and_install(offer, [this](std::uint64_t chunk, std::uint64_t total) {
        // Progress callbacks run on the worker thread, so each progress event is posted to the UI
        // thread and events_ is only ever called there.
        post_to_ui_([this, chunk, total] {
          events_("updater://progress", Json{{"chunkLength", chunk}, {"contentLength", total}});
        });
      });
    } catch (const std::exception& error) {
      failure = error.what();
    }
    post_to_ui_([this, responder, failure = std::move(failure)] {
      busy_ = false;
      if (!failure.empty()) {
        // A failure sends ERROR with its text before rejecting; a success sends DONE before
        // resolving.
        events_("updater://status", Json{{"status", "ERROR"}, {"error", failure}});
        return responder.reject(failure);
      }
      events_("updater://status", Json{{"status", "DONE"}});
      responder.resolve(nullptr);
    });
  });
}

}  // namespace orvana::shell
