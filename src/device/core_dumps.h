// Core dump search (menu 341) and deletion (menu 344): a script from the
// program is put on the share and run on the appliance, its output shown in
// the output window.
#pragma once

#include <string_view>

namespace velmora {

struct App;

// The whole run for one script ("core.sh" or "corekill.sh") inside the busy
// bracket, on the calling thread.
void RunCoreDumpScript(App& app, std::string_view script);

// Dispatch entry points: the script for menu kMenuId from the table.
void RunCoreDumpEntry(App& app, int menuId);
template <int kMenuId>
void RunCoreDumpEntryFor(App& app) {
  RunCoreDumpEntry(app, kMenuId);
}

}  // namespace velmora
