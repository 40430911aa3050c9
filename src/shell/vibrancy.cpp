/*
 * Turns an AppKit version and the calling thread into a VibrancyPlan, throwing VibrancyError off
 * the main thread, without a version, or below 1343; only the material depends on the version, the
 * other fields are fixed.
 */
#include "shell/vibrancy.hpp"

namespace orvana::shell {

namespace {
constexpr double kYosemiteAppKit = 1343;  // macOS 10.10, the first with visual-effect views
constexpr double kMojaveAppKit = 1671;    // macOS 10.14, the first with the HUD material
constexpr int kHudWindowMaterial = 13;
constexpr int kAppearanceBasedMaterial = 0;
}  // namespace

VibrancyError::VibrancyError(const std::string& reason)
    : std::runtime_error("Unsupported platform! 'apply_vibrancy' is only supported on macOS: " + reason) {}

VibrancyPlan plan_vibrancy(std::optional<double> appkit_version, bool on_main_thread) {
  // Checked first, so a wrong thread is reported even for a non-macOS window.
  if (!on_main_thread) throw VibrancyError("the effect can only be applied on the main thread");
  if (!appkit_version) throw VibrancyError("the window is not a macOS window");
  if (*appkit_version < kYosemiteAppKit)
    throw VibrancyError("macOS 10.10 or later is required (AppKit " + std::to_string(*appkit_version) + ")");
  // 1500 gets 0; 1671 or later gets 13.
  const int material = *appkit_version >= kMojaveAppKit ? kHudWindowMaterial : kAppearanceBasedMaterial;
  return VibrancyPlan{material, 10.0, 0, 0, 18};
}

}  // namespace orvana::shell
