// The connect button: ping, telnet login, disconnect.
#pragma once

namespace velmora {

struct App;

// Connects and logs in when the session is Off; disconnects otherwise.
// Returns true when a session was opened and logged in.
bool ToggleConnection(App& app);
// Closes the telnet connection if there is one; changes nothing else.
void CloseConnection(App& app);

}  // namespace velmora
