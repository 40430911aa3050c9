/*
 * Checks plan_vibrancy, which turns an optional AppKit version and a main-thread flag into fixed
 * view settings or a VibrancyError.
 */
#include "shell/vibrancy.hpp"

#include <gtest/gtest.h>

namespace orvana::shell {
namespace {

TEST(Vibrancy, MaterialFollowsTheAppKitVersion) {
  // 1671 is an inclusive threshold: 1670.9 still gets material 0, while 1671 and above get 13.
  // Every other field stays the same.
  const std::pair<double, int> cases[] = {{1343, 0}, {1500, 0}, {1670.9, 0}, {1671, 13}, {2299, 13}};
  for (const auto& [version, material] : cases) {
    const VibrancyPlan plan = plan_vibrancy(version, true);
    EXPECT_EQ(plan.material, material) << version;
    EXPECT_EQ(plan.corner_radius, 10.0);
    EXPECT_EQ(plan.blending_mode, 0);
    EXPECT_EQ(plan.state, 0);
    EXPECT_EQ(plan.autoresizing_mask, 18);
  }
}

TEST(Vibrancy, RefusesWithTheReason) {
  const std::string prefix = "Unsupported platform! 'apply_vibrancy' is only supported on macOS";
  struct Case {
    std::optional<double> version;
    bool main_thread;
    const char* reason_part;
  };
  // One case per refusal: off the main thread, a version below the lowest accepted, and no version
  // at all. Each message starts with the same prefix.
  const Case cases[] = {{1671, false, "main thread"}, {1342.9, true, "10.10"}, {std::nullopt, true, "not a macOS window"}};
  for (const auto& c : cases) {
    try {
      plan_vibrancy(c.version, c.main_thread);
      ADD_FAILURE() << "applied although " << c.reason_part;
    } catch (const VibrancyError& error) {
      const std::string text = error.what();
      EXPECT_TRUE(text.starts_with(prefix)) << text;
      EXPECT_NE(text.find(c.reason_part), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace orvana::shell
