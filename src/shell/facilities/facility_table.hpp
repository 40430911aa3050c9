#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "shell/responder.hpp"

namespace orvana::shell {

// A failed facility operation; the text is what the page's call rejects with.
class FacilityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text for anything not granted: `facility "fs" does not allow "chmod"`.
std::string refusal_text(std::string_view facility, std::string_view operation);

// One granted operation: runs on the UI thread and settles the responder, now
// or later.
using FacilityOperation = std::function<void(const Json& args, const Responder& responder)>;

// The granted operations by facility and name. Anything absent is refused.
class FacilityTable {
 public:
  void grant(std::string facility, std::string operation, FacilityOperation run);
  // Grants an operation that answers at once; FacilityError and
  // std::exception texts become the rejection.
  void grant_sync(std::string facility, std::string operation, std::function<Json(const Json&)> run);
  void call(std::string_view facility, std::string_view operation, const Json& args, const Responder& responder) const;

 private:
  std::map<std::pair<std::string, std::string>, FacilityOperation, std::less<>> operations_;
};

// Argument readers: throw FacilityError naming the missing or mistyped key.
std::string text_arg(const Json& args, const char* key);
bool flag_arg(const Json& args, const char* key, bool fallback);

}  // namespace orvana::shell
