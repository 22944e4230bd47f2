// 231 and 232: the appliance's network configuration to a PC file and back.
#include "app/app.h"
#include "operations/file_operations.h"
#include "operations/network_file_name.h"
#include "operations/operation_support.h"
#include "share/import_share.h"

namespace velmora {
namespace {
constexpr std::string_view kFilter = "Settings (*.config)|*.config";
}

void SaveNetworkSettings(App& app) {
  app.ShowStatus(59);
  EnterBusy(app);
  RemoteCommand(app, "cp -a /etc/sysconfig/network.config /audio/import/\n");
  std::string chosen = app.ui.AskSaveFile("", "network", kFilter);
  if (chosen.empty()) {
    app.ShowError(8);
  } else {
    if (app.share)
      MoveFromShare(*app.share, app.state.deviceIp.get(), "network.config", PcPath(NetworkConfigFileName(chosen)));
    app.ShowStatus(60);
  }
  LeaveBusy(app);
}

void SendNetworkSettings(App& app) {
  app.ShowStatus(61);
  EnterBusy(app);
  std::string chosen = app.ui.AskOpenFile("", "network", kFilter);
  if (chosen.empty()) {
    app.ShowError(8);
  } else if (!app.share || !app.share->Copy(PcPath(chosen), ShareFile(app, "network.config"))) {
    // Whatever network.config the share holds otherwise must not be installed.
    ShowErrorBox(app, "Konnte die Datei nicht lesen", "Could not read the file");
  } else {
    RemoteCommand(app, "chmod 755 /audio/import/network.config\n");
    RemoteCommand(app, "chown root:root /audio/import/network.config\n");
    RemoteCommand(app, "mv -f /audio/import/network.config /etc/sysconfig/network.config\n");
    app.ShowStatus(62);
  }
  LeaveBusy(app);
}

}  // namespace velmora
