#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace orvana::shell {

using Json = nlohmann::ordered_json;

// Settles one pending call from the page: resolved with a JSON value or
// rejected with a text. Only the first settlement counts; copies share that
// state, so a responder can be handed to a worker and still settle once.
class Responder {
 public:
  using Resolve = std::function<void(Json)>;
  using Reject = std::function<void(std::string)>;

  Responder(Resolve resolve, Reject reject)
      : state_(std::make_shared<State>(State{std::move(resolve), std::move(reject), false})) {}

  void resolve(Json value) const {
    if (claim()) state_->resolve(std::move(value));
  }
  void reject(std::string text) const {
    if (claim()) state_->reject(std::move(text));
  }

 private:
  struct State {
    Resolve resolve;
    Reject reject;
    bool settled;
  };
  bool claim() const {
    if (state_->settled) return false;
    state_->settled = true;
    return true;
  }
  std::shared_ptr<State> state_;
};

// Runs a task on the UI thread. The application posts to the GLib main loop;
// tests may run the task at once.
using UiPoster = std::function<void(std::function<void()>)>;

}  // namespace orvana::shell
