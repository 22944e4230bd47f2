// The connect button: ping, telnet login, disconnect.
#pragma once

#include <string_view>

namespace velmora {

struct App;

// Connects and logs in when the session is Off; disconnects otherwise.
// Returns true when a session was opened and logged in.
bool ToggleConnection(App& app);
// Closes the telnet connection if there is one; changes nothing else.
void CloseConnection(App& app);
// One login chunk (raw bytes): answers it and fills the device fields. True
// when the login is complete.
bool HandleLoginChunk(App& app, std::string_view rawChunk);
// The appliance closed the connection or it died: close it, show the
// disconnected state and write status 023.
void DropLostSession(App& app);

}  // namespace velmora
