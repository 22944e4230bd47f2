#include "device/connection.h"

#include "app/app.h"
#include "ui/ids.h"
#include "ui/main_window.h"

namespace velmora {

// Placeholder until the telnet login lands: only the disconnect path.
bool ToggleConnection(App& app) {
  app.ui.SetEnabled(ids::kConnectButton, false);
  ShowConnectImage(app, false);
  CloseConnection(app);
  app.state.sessionState = SessionState::Off;
  RefreshMenuState(app);
  app.ShowStatus(23);
  app.ui.SetEnabled(ids::kConnectButton, true);
  return false;
}

void CloseConnection(App& app) {
  auto c = app.state.session.Connection();
  app.state.session.SetConnection(nullptr);
  if (c) c->Close();
}

}  // namespace velmora
