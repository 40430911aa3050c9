#include "shell/linux_vibrancy.hpp"

#include <cstdio>

#include "shell/ui_thread.hpp"
#include "shell/vibrancy.hpp"

namespace orvana::shell {

void apply_vibrancy(GtkWindow* window) {
  if (!is_ui_thread()) throw VibrancyError("the effect can only be applied on the main thread");
  GtkWidget* widget = GTK_WIDGET(window);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget));
  if (!rgba) {
    std::fputs("orvana: this display offers no transparent windows; the window keeps an opaque backdrop\n", stderr);
    return;
  }
  // The visual can only change before the window is realised; the shell sets
  // it at creation, so here it is normally in place already.
  if (!gtk_widget_get_realized(widget)) gtk_widget_set_visual(widget, rgba);
  gtk_widget_set_app_paintable(widget, TRUE);
  if (gtk_widget_get_visual(widget) != rgba)
    std::fputs("orvana: the window was realised without a transparent visual; its backdrop stays opaque\n", stderr);
}

}  // namespace orvana::shell
