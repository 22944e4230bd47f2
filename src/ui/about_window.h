// The about window (49) of the Help menu.
#pragma once

#include <string>

namespace velmora {

struct App;

// The eleven lines of the about text, each ending in CR LF.
std::string AboutText(const std::string& windowTitle);
// Opens window 49 afresh: logo, the two links, the about text.
void OpenAboutWindow(App& app);
// Clicks on the links: a mailto: link to the author's address, the web address.
void OpenContactLink(App& app);
void OpenWebLink(App& app);

}  // namespace velmora
