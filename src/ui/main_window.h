// The main window: information panel, connect button, progress bar, output
// log, both menus; the menu enabling rule and the information refresh.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

struct App;

void CreateMainWindow(App& app);
// Items 190..500 enabled only while the session is On, 401/402 only while Off.
void RefreshMenuState(App& app);
// Menu bar and labels of the language, the PC's addresses, user, password,
// device address.
void RefreshInfoPanel(App& app);
// The address field's dotted form of a stored address text ("192.168.001.001"
// -> "192.168.1.1", "10.0.5" -> "10.0.5.0").
std::string AddressFieldText(std::string_view deviceIp);
// Shows the connect button's image: connected (28) or disconnected (29).
void ShowConnectImage(App& app, bool connected);

}  // namespace velmora
