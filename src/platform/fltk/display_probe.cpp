// Kept apart: Xlib's macros (None, Status) clash with the Toolkit's names.
#include <FL/x.H>
#include <X11/Xlib.h>

namespace velmora {

// The connection that answered is handed to FLTK rather than closed: an X
// server without other clients resets when its last client leaves, and a
// second connection made at that moment is refused.
bool DisplayAvailable() {
  if (fl_display) return true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  fl_open_display(display);
  return true;
}

}  // namespace velmora
