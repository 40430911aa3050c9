#pragma once
#include <stdexcept>
#include <string>

namespace orvana::shell {

// Any failure of checking, fetching, verifying or installing an update; the
// text says which step failed and why.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvana::shell
