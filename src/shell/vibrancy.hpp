#pragma once
#include <optional>
#include <stdexcept>
#include <string>

namespace orvana::shell {

// What the window's backdrop effect is made of, decided before any view is
// touched. The numbers are the values of the macOS visual-effect view's
// properties; the Linux backend keeps only their spirit.
struct VibrancyPlan {
  int material;          // 13: HUD window (AppKit 1671 and later); 0: appearance based
  double corner_radius;  // 10
  int blending_mode;     // 0: behind the window
  int state;             // 0: follows the window's active state
  int autoresizing_mask; // 18: width and height sizable
};

// "Unsupported platform! 'apply_vibrancy' is only supported on macOS" and the reason.
class VibrancyError : public std::runtime_error {
 public:
  explicit VibrancyError(const std::string& reason);
};

// Decides the effect for an AppKit version (nullopt: not a macOS window) on
// the calling thread. Throws VibrancyError when it cannot be applied.
VibrancyPlan plan_vibrancy(std::optional<double> appkit_version, bool on_main_thread);

}  // namespace orvana::shell
