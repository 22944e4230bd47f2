// Requesters on the main thread: message, Yes/No, one-line input (own small
// dialogs, so texts show literally) and FLTK's own file chooser.
#pragma once

#include "platform/toolkit.h"

namespace velmora::fltk {

// Runs a nested FLTK loop until the user answers. Main thread only.
RequesterAnswer RunRequester(const RequesterRequest& request);

}  // namespace velmora::fltk
