/*
 * Routes toolkit events to actions through three constant tables keyed by menu item, gadget or
 * window number, searched in order by FindRow. Menu rows marked Worker run on a loose worker
 * thread, and the rest run on the event-loop thread. The file also holds start-up, the exit
 * question, shut-down and the small handlers the tables name. RunEventLoop repeats until
 * ExitProgram sets exitRequested, and ShutDown then stops every worker and closes the connection.
 */
#include "app/dispatch.h"

#include <array>
#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/settings.h"
#include "device/connection.h"
#include "device/core_dumps.h"
#include "diagnostics/device_search.h"
#include "diagnostics/network_test.h"
#include "diagnostics/transfer_test.h"
#include "mail/report_command.h"
#include "operations/file_operations.h"
#include "device/device_commands.h"
#include "ui/ids.h"
#include "ui/about_window.h"
#include "ui/main_window.h"
#include "ui/manual.h"
#include "ui/os_name.h"
#include "ui/output_window.h"
#include "ui/payload_images.h"

namespace velmora {
namespace {

enum class Runs { Inline, Worker };

struct MenuRow {
  int item;
  Runs runs;
  void (*action)(App&);  // nullptr: not available in this build, does nothing
};

struct GadgetRow {
  int gadget;
  void (*action)(App&);
};

struct CloseRow {
  int window;
  void (*action)(App&);
};

// The info panel is refreshed because freshly read settings change what it shows.
void ReadSettingsAs(App& app) {
  SettingsOperation(app, "read as");
  RefreshInfoPanel(app);
}
void WriteSettings(App& app) { SettingsOperation(app, "write"); }
void WriteSettingsAs(App& app) { SettingsOperation(app, "write as"); }
void OpenImportFolder(App& app) { OpenShareFolder(app, "\\import\\"); }
void OpenRecordFolder(App& app) { OpenShareFolder(app, "\\record\\"); }
void OpenMusicFolder(App& app) { OpenShareFolder(app, "\\hifidelio music\\"); }
void ConnectButton(App& app) { ToggleConnection(app); }
void NetworkTest(App& app) { StartNetworkTest(app); }
void DeviceSearch(App& app) { StartDeviceSearch(app); }
void TransferTest(App& app) { StartTransferTest(app); }
void CloseTransfer(App& app) { CloseTransferTest(app); }
void ShowAboutWindow(App& app) {
  OpenAboutWindow(app);
  // Discards events that queued up before the about window returned.
  app.ui.DropPendingEvents();
}

// The Menu table. Rows whose action is nullptr belong to functions that are
// not in this build yet; their items do nothing.
const std::array kMenuTable = {
    MenuRow{101, Runs::Inline, ReadSettingsAs},
    MenuRow{102, Runs::Inline, WriteSettings},
    MenuRow{103, Runs::Inline, WriteSettingsAs},
    MenuRow{104, Runs::Inline, ExitProgram},
    MenuRow{191, Runs::Inline, OpenImportFolder},
    MenuRow{192, Runs::Inline, OpenRecordFolder},
    MenuRow{193, Runs::Inline, OpenMusicFolder},
    MenuRow{201, Runs::Worker, RunCatalogueEntryFor<201>},
    MenuRow{202, Runs::Worker, RunCatalogueEntryFor<202>},
    MenuRow{203, Runs::Worker, RunCatalogueEntryFor<203>},
    MenuRow{204, Runs::Worker, RunCatalogueEntryFor<204>},
    MenuRow{205, Runs::Worker, RunCatalogueEntryFor<205>},
    MenuRow{206, Runs::Worker, RunCatalogueEntryFor<206>},
    MenuRow{211, Runs::Worker, RunCatalogueEntryFor<211>},
    MenuRow{212, Runs::Worker, RunCatalogueEntryFor<212>},
    MenuRow{213, Runs::Worker, RunCatalogueEntryFor<213>},
    MenuRow{214, Runs::Worker, RunCatalogueEntryFor<214>},
    MenuRow{215, Runs::Inline, StartLiveMode},  // starts its own worker (workerThread)
    MenuRow{221, Runs::Inline, RunCatalogueEntryFor<221>},
    MenuRow{231, Runs::Inline, SaveNetworkSettings},
    MenuRow{232, Runs::Inline, SendNetworkSettings},
    MenuRow{301, Runs::Inline, InstallWebRadioPatch},
    MenuRow{302, Runs::Inline, PatchPizarroHost},
    MenuRow{303, Runs::Inline, EditDevId},
    MenuRow{304, Runs::Inline, ShowGenreList},
    MenuRow{311, Runs::Inline, AnalyseJobDatabase},
    MenuRow{312, Runs::Worker, DeleteJobDatabase},
    MenuRow{331, Runs::Inline, StartMusicRescue},  // starts its own worker (workerThread)
    MenuRow{341, Runs::Inline, RunCoreDumpEntryFor<341>},
    MenuRow{342, Runs::Inline, RunCatalogueEntryFor<342>},
    MenuRow{343, Runs::Inline, RunCatalogueEntryFor<343>},
    MenuRow{344, Runs::Inline, RunCoreDumpEntryFor<344>},
    MenuRow{351, Runs::Inline, RunCatalogueEntryFor<351>},
    MenuRow{361, Runs::Inline, RunCatalogueEntryFor<361>},
    MenuRow{401, Runs::Inline, NetworkTest},  // starts its own worker (networkTestThread)
    MenuRow{402, Runs::Inline, TransferTest},  // starts its own worker (transferTestThread)
    MenuRow{501, Runs::Inline, ToggleLanguage},
    MenuRow{502, Runs::Inline, DeviceSearch},
    MenuRow{503, Runs::Inline, OpenManual},
    MenuRow{504, Runs::Inline, ShowAboutWindow},
    MenuRow{999, Runs::Inline, SendReport},  // Alt+P: mails the output log
};

// The three settings fields share one handler, which rereads all three fields whichever gadget
// fired.
const std::array kGadgetTable = {
    GadgetRow{ids::kConnectButton, ConnectButton},
    GadgetRow{ids::kDeviceAddress, TrackSettingsFields},
    GadgetRow{ids::kUserField, TrackSettingsFields},
    GadgetRow{ids::kPasswordField, TrackSettingsFields},
    GadgetRow{ids::kSearchTakeOver, TakeOverSelectedDevice},
    GadgetRow{ids::kContactLink, OpenContactLink},
    GadgetRow{ids::kWebLink, OpenWebLink},
};

// outputView 0 means no open output area; stopRequest asks the live log and the music rescue to
// end.
void CloseOutputWindow(App& app) {
  app.ui.CloseWindow(ids::kOutputWindow);
  app.state.outputView = 0;
  app.state.stopRequest = true;
}

template <int kWindow>
void JustClose(App& app) {
  app.ui.CloseWindow(kWindow);
}

const std::array kCloseTable = {
    CloseRow{ids::kMainWindow, ExitProgram},
    CloseRow{ids::kNetworkTestWindow, CloseNetworkTest},
    CloseRow{ids::kOutputWindow, CloseOutputWindow},
    CloseRow{ids::kSearchWindow, JustClose<ids::kSearchWindow>},
    CloseRow{ids::kGenreWindow, JustClose<ids::kGenreWindow>},
    CloseRow{ids::kTransferWindow, CloseTransfer},
    CloseRow{ids::kAboutWindow, JustClose<ids::kAboutWindow>},
};

// The requires-expressions choose the key member by the row type, so one search serves all three
// tables; the result points into the table, or is nullptr for an unknown number.
template <typename Table>
auto FindRow(const Table& table, int number) -> decltype(&table[0]) {
  for (const auto& row : table) {
    if constexpr (requires { row.item; }) {
      if (row.item == number) return &row;
    } else if constexpr (requires { row.gadget; }) {
      if (row.gadget == number) return &row;
    } else {
      if (row.window == number) return &row;
    }
  }
  return nullptr;
}

// Percent-encodes everything but unreserved characters, so that an address
// from the settings file stays one host part of the link.
std::string EncodeUrlPart(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Each other byte becomes % and two hex digits from its high and low nibble: a space (0x20)
      // gives "%20".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

// An existing settings file is read and a missing one created; only a failed create makes start-up
// fail. Menu state and the info panel are refreshed after the settings load.
bool StartUp(App& app) {
  // The sockets layer needs no initialisation here.
  LoadPayloadImage(app.ui, ids::kImageDisconnected);
  LoadPayloadImage(app.ui, ids::kImageConnected);
  CreateMainWindow(app);
  if (SettingsOperation(app, "test")) {
    SettingsOperation(app, "read");
  } else if (!SettingsOperation(app, "create")) {
    return false;
  }
  RefreshMenuState(app);
  RefreshInfoPanel(app);
  app.state.osName.set(app.os.SystemName());
  app.ui.SetText(ids::kOsName, app.state.osName.get());
  return true;
}

// Unknown numbers are ignored, and so are menu rows with a nullptr action; every close row has an
// action.
void Dispatch(App& app, const Event& event) {
  switch (event.kind) {
    case EventKind::Menu: {
      const MenuRow* row = FindRow(kMenuTable, event.number);
      if (!row || !row->action) return;
      if (row->runs == Runs::Worker)
        StartLooseWorker(app, row->action);
      else
        row->action(app);
      return;
    }
    case EventKind::Gadget: {
      const GadgetRow* row = FindRow(kGadgetTable, event.number);
      if (row && row->action) row->action(app);
      return;
    }
    case EventKind::Close: {
      const CloseRow* row = FindRow(kCloseTable, event.number);
      if (row) row->action(app);
      return;
    }
    case EventKind::None:
      return;
  }
}

// exitRequested is checked after each dispatched event, including None events from WaitEvent.
void RunEventLoop(App& app) {
  while (!app.exitRequested) Dispatch(app, app.ui.WaitEvent(10));
}

// The connection closes before the question, and the save question is asked only when a field
// changed. Workers are left running; ShutDown ends them.
void ExitProgram(App& app) {
  CloseConnection(app);
  if (app.state.settingsDirty) {
    bool save = app.state.German()
                    ? app.ui.AskYesNo("Frage",
                                      "Es wurden Änderungen an den Einstellungen vorgenommen, sollen diese "
                                      "gespeichert werden?")
                    : app.ui.AskYesNo("Question", "Settings have changed, do you wish to save them?");
    if (save) SettingsOperation(app, "write");
  }
  app.exitRequested = true;
}

void ShutDown(App& app) {
  auto& s = app.state;
  s.networkTestThread.Stop(std::chrono::milliseconds(1500));
  s.transferTestThread.Stop(std::chrono::milliseconds(1500));
  // stopRequest is set before workerThread is stopped so its cooperative loops see it and end.
  s.stopRequest = true;
  s.workerThread.Stop(std::chrono::milliseconds(1500));
  std::vector<Worker> loose;
  {
    std::lock_guard lock(s.looseWorkersMutex);
    // The list is swapped out under the lock so the waits below run without holding it.
    loose.swap(s.looseWorkers);
  }
  for (auto& w : loose) w.Stop(std::chrono::milliseconds(1500));
  // The connection closes last, after the workers that may still be using it.
  CloseConnection(app);
}

void TrackSettingsFields(App& app) {
  auto& s = app.state;
  auto track = [&](int gadget, SharedText& field) {
    std::string text = app.ui.Text(gadget);
    // The dirty flag is set only when a field's text really changed.
    if (!(field == text)) {
      field.set(text);
      s.settingsDirty = true;
    }
  };
  track(ids::kDeviceAddress, s.deviceIp);
  track(ids::kPasswordField, s.password);
  track(ids::kUserField, s.userName);
}

void ToggleLanguage(App& app) {
  // Any value other than "English" switches to "English".
  app.state.language.set(app.state.language == "English" ? "Deutsch" : "English");
  app.ShowStatus(12);
  RefreshInfoPanel(app);
}

void OpenShareFolder(App& app, std::string_view folder) {
  // On Linux the share opens as an smb:// link in the desktop's file manager.
  std::string link = "smb://" + EncodeUrlPart(app.state.deviceIp.get()) + "/";
  std::string_view name = folder;
  while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  while (!name.empty() && name.back() == '\\') name.remove_suffix(1);
  link += EncodeUrlPart(name) + "/";
  app.os.Open(link);
}

void TakeOverSelectedDevice(App& app) {
  const int count = app.ui.ListCount(ids::kSearchList);
  // Each selected row overwrites the address, so the last selected row wins; with none selected
  // the address stays as it was.
  for (int row = 0; row < count; ++row) {
    if (!app.ui.IsListRowSelected(ids::kSearchList, row)) continue;
    auto cells = app.ui.ListRow(ids::kSearchList, row);
    app.state.deviceIp.set(cells.empty() ? "" : cells[0]);
    RefreshInfoPanel(app);
  }
  app.ui.CloseWindow(ids::kSearchWindow);
  app.state.sessionState = SessionState::On;
  ToggleConnection(app);
}

void StartLooseWorker(App& app, void (*action)(App&)) {
  auto& s = app.state;
  std::lock_guard lock(s.looseWorkersMutex);
  // Finished workers are pruned under the lock so the list does not keep growing.
  std::erase_if(s.looseWorkers, [](const Worker& w) { return !w.Running(); });
  // The action gets app by reference and ignores the stop token, so it runs to its own end;
  // ShutDown waits for it.
  s.looseWorkers.push_back(Worker::Start([&app, action](std::stop_token) { action(app); }));
}

}  // namespace velmora
