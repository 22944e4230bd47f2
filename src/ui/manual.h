// The manual of the Help menu: Help.pdf next to the program.
#pragma once

namespace velmora {

struct App;

// Writes Help.pdf into the program directory when no such file can be opened
// there, then hands it to the system. An existing file is opened unchanged.
// When it cannot be written whole, nothing is opened and no file is left.
void OpenManual(App& app);

}  // namespace velmora
