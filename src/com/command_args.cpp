/*
 * Looks up one named argument of a page command and requires it to hold a JSON object. It returns
 * a reference into `args`, or throws std::invalid_argument with text built by `invalid_args`.
 */
#include "com/command_args.hpp"

#include <stdexcept>
#include <string>

namespace orvana::com {

namespace {

std::string invalid_args(std::string_view command, std::string_view key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

}  // namespace

const shell::Json& object_arg(std::string_view command, const shell::Json& args, std::string_view key) {
  // `find` is called only on an object, so an `args` that is not an object is reported the same
  // way as a missing key.
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end())
    throw std::invalid_argument(invalid_args(
        command, key, "command " + std::string(command) + " missing required key " + std::string(key)));
  if (!it->is_object())
    throw std::invalid_argument(
        invalid_args(command, key, std::string("invalid type: ") + it->type_name() + ", expected a JSON object"));
  return *it;
}

}  // namespace orvana::com
