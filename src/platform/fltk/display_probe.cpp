// Kept apart: Xlib's macros (None, Status) clash with the Toolkit's names.
#include <X11/Xlib.h>

namespace velmora {

bool DisplayAvailable() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace velmora
