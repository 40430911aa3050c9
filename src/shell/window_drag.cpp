/*
 * Remembers the view's latest primary-button press from GTK signals and clears it on release, so
 * start can begin a window move from that press's root coordinates and timestamp only while the
 * button is held.
 */
#include "shell/window_drag.hpp"

namespace orvana::shell {

WindowDrag::WindowDrag(GtkWidget* view) : view_(view) {
  // GObject sets view_ to null if the view is finalized first, which the destructor checks.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_release), this);
}

WindowDrag::~WindowDrag() {
  // A finalized view took its handlers and weak pointer with it; nothing is left to undo.
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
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
  // The root coordinates are truncated to whole pixels.
  gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, static_cast<gint>(press_.x_root),
                             static_cast<gint>(press_.y_root), press_.time);
  return true;
}

}  // namespace orvana::shell
