// The output window (window 2, text area 43).
#pragma once

namespace velmora {

struct App;

// Opens window 2 afresh and empty (an open one and its text go; no close
// request is raised).
void OpenOutputWindow(App& app);

}  // namespace velmora
