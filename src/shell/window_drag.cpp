#include "shell/window_drag.hpp"

namespace orvana::shell {

WindowDrag::WindowDrag(GtkWidget* view) {
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_release), this);
}

gboolean WindowDrag::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  // A double press belongs to the page (selecting a word), never to a drag.
  static_cast<WindowDrag*>(self)->press_ = {event->type == GDK_BUTTON_PRESS, event->x_root, event->y_root, event->time};
  return FALSE;  // the page still gets every press
}

gboolean WindowDrag::on_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  if (event->button == GDK_BUTTON_PRIMARY) static_cast<WindowDrag*>(self)->press_.held = false;
  return FALSE;
}

bool WindowDrag::start(GtkWindow* window) const {
  if (!press_.held || !window) return false;
  gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, static_cast<gint>(press_.x_root),
                             static_cast<gint>(press_.y_root), press_.time);
  return true;
}

}  // namespace orvana::shell
