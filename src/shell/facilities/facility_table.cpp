/*
 * Keeps a map from (facility, operation) pairs to handlers and sends each page call through it;
 * any pair not in the map is rejected with the refusal text. grant_sync wraps a function that
 * answers at once: its return value resolves the call, and the text of any std::exception it
 * throws rejects it. That is how the FacilityError thrown by the argument readers reaches the
 * page.
 */
#include "shell/facilities/facility_table.hpp"

namespace orvana::shell {

std::string refusal_text(std::string_view facility, std::string_view operation) {
  return "facility \"" + std::string(facility) + "\" does not allow \"" + std::string(operation) + "\"";
}

// Granting the same facility and operation a second time replaces the earlier handler.
void FacilityTable::grant(std::string facility, std::string operation, FacilityOperation run) {
  operations_[{std::move(facility), std::move(operation)}] = std::move(run);
}

void FacilityTable::grant_sync(std::string facility, std::string operation, std::function<Json(const Json&)> run) {
  grant(std::move(facility), std::move(operation), [run = std::move(run)](const Json& args, const Responder& responder) {
    Json result;
    try {
      result = run(args);
    } catch (const std::exception& error) {
      responder.reject(error.what());
      return;
    }
    responder.resolve(std::move(result));
  });
}

void FacilityTable::call(std::string_view facility, std::string_view operation, const Json& args,
                         const Responder& responder) const {
  const auto it = operations_.find(std::pair<std::string, std::string>(facility, operation));
  if (it == operations_.end()) {
    responder.reject(refusal_text(facility, operation));
    return;
  }
  // Handlers always receive an object. A null, array or other non-object argument is swapped for
  // an empty object, so the readers' find calls only ever run on objects.
  static const Json no_args = Json::object();
  it->second(args.is_object() ? args : no_args, responder);
}

std::string text_arg(const Json& args, const char* key) {
  const auto it = args.find(key);
  // A key that is present with a null value is treated exactly like an absent key.
  if (it == args.end() || it->is_null()) throw FacilityError(std::string("missing argument \"") + key + "\"");
  if (!it->is_string()) throw FacilityError(std::string("argument \"") + key + "\" must be a text");
  return it->get<std::string>();
}

bool flag_arg(const Json& args, const char* key, bool fallback) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) throw FacilityError(std::string("argument \"") + key + "\" must be true or false");
  return it->get<bool>();
}

}  // namespace orvana::shell
