#pragma once
#include <gtk/gtk.h>

namespace orvana::shell {

// Lets the page's drag strips move the window. A press on a strip reaches the
// host as a message a moment after GTK delivered it to the view, so the view's
// last primary-button press is remembered here, and a drag starts from it
// only while that button is still held: a late message never starts a move
// that the user has already let go of.
class WindowDrag {
 public:
  // Watches presses and releases on `view` for as long as both exist.
  explicit WindowDrag(GtkWidget* view);
  ~WindowDrag();

  WindowDrag(const WindowDrag&) = delete;
  WindowDrag& operator=(const WindowDrag&) = delete;

  // Starts moving `window` with the pointer from the held press; false (and
  // nothing happens) when no primary button is held on the view.
  bool start(GtkWindow* window) const;

 private:
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self);

  struct Press {
    bool held = false;
    gdouble x_root = 0;
    gdouble y_root = 0;
    guint32 time = 0;
  };
  GtkWidget* view_;  // cleared by GObject when the view goes first
  Press press_;
};

}  // namespace orvana::shell
