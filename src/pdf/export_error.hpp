#pragma once
#include <stdexcept>
#include <string>

namespace orvana::pdf {

// Ends an export. The text is one line naming the file concerned and the reason.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvana::pdf
