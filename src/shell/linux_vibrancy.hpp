#pragma once
#include <gtk/gtk.h>

namespace orvana::shell {

// The closest effect GTK offers to the macOS backdrop: a window with the
// screen's RGBA visual that paints no background of its own, so every
// transparent area of the page shows what lies behind (black without a
// compositor). Must run on the UI thread (throws VibrancyError elsewhere).
// A screen without an RGBA visual leaves the window opaque and says so on
// standard error; start-up goes on.
void apply_vibrancy(GtkWindow* window);

}  // namespace orvana::shell
