// The settings file "Velmora.ini": test, create, read, write, write as, read as.
#pragma once

#include <string_view>

namespace velmora {

struct App;

// Runs one settings mode ("test", "create", "read", "write", "write as",
// "read as"); reports progress and failures through the message catalogue.
bool SettingsOperation(App& app, std::string_view mode);

}  // namespace velmora
