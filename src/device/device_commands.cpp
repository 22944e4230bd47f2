/*
 * Holds the table of simple device functions. Each menu id maps to a fixed list of steps (status
 * codes, remote shell lines, the output window, closing the session, restarting the server) and an
 * ending. RunCatalogueEntry finds the entry and runs its steps in order between EnterBusy and
 * either LeaveBusy or EndSession, passing one start time to every step. Live mode works apart from
 * the table: it follows the log on a Worker thread until it is stopped, then interrupts the
 * command and waits for the prompt.
 */
#include "device/device_commands.h"

#include <array>
#include <chrono>

#include "app/app.h"
#include "device/connection.h"
#include "device/remote_command.h"
#include "ui/ids.h"
#include "ui/main_window.h"
#include "ui/output_window.h"

namespace velmora {
namespace {

using S = CommandStep;
using K = StepKind;

// Each step list is a static array; the catalogue entries keep spans into these arrays.
constexpr std::array kStop = {S{K::Status, 27}, S{K::Run, 0, "/etc/init.d/fidelio stop\n"}, S{K::Status, 24}};
constexpr std::array kStart = {S{K::Status, 27}, S{K::Run, 0, "/etc/init.d/fidelio start\n"}, S{K::Status, 25}};
constexpr std::array kRestart = {S{K::RestartServer}};
// Reboot sends its command without a time limit, closes the connection, and then only shows
// statuses.
constexpr std::array kReboot = {S{K::Run, 0, "reboot\n"}, S{K::CloseSession}, S{K::Status, 28}, S{K::Status, 27},
                                S{K::Status, 29}};
// The power-off command gets 500 ms counted from the entry's start, and the connection is closed
// after it whatever the command's result.
constexpr std::array kShutDown = {S{K::RunLimited, 0, "shutdown -h 0\n"}, S{K::CloseSession}, S{K::Status, 30}};
constexpr std::array kStandby = {S{K::Status, 27}, S{K::RunLimited, 0, "bash /opt/Fidelio/bin/dacapo\n"},
                                 S{K::CloseSession}, S{K::Status, 31}};
constexpr std::array kLogStart = {S{K::Status, 36}, S{K::Run, 0, "touch /DEBUG\n"}, S{K::Status, 37},
                                  S{K::RestartServer}};
constexpr std::array kLogStop = {S{K::Status, 38}, S{K::Run, 0, "rm /DEBUG\n"}, S{K::Status, 39},
                                 S{K::Run, 0, "rm /tmp/Fidelio.log\n"}, S{K::RestartServer}};
constexpr std::array kLogDelete = {S{K::Run, 0, "rm /tmp/Fidelio.log\n"}, S{K::Status, 42}};
constexpr std::array kLogCopy = {S{K::Run, 0, "cp -a /tmp/Fidelio.log /audio/import\n"}, S{K::Status, 40}};
constexpr std::array kInterrupts = {S{K::Status, 44}, S{K::RunCaptured, 0, "more /proc/interrupts\n"},
                                    S{K::Status, 45}};
constexpr std::array kDisk = {S{K::Status, 80}, S{K::OpenOutput}, S{K::RunCaptured, 0, "df\n"}, S{K::Status, 81}};
constexpr std::array kNetwork = {S{K::Status, 82}, S{K::OpenOutput}, S{K::RunCaptured, 0, "ifconfig\n"},
                                 S{K::RunCaptured, 0, "iwconfig\n"}, S{K::Status, 83}};
constexpr std::array kSortPatch = {S{K::Status, 78}, S{K::OpenOutput}, S{K::RunCaptured, 0, "rm -r /usr/lib/locale\n"},
                                   S{K::Status, 79}};
constexpr std::array kUpdatePatch = {S{K::Status, 27}, S{K::Run, 0, "chmod 777 /data/updatefile\n"},
                                     S{K::Status, 91}};

// Only entry 221 opens the output window before the busy bracket; entries 342, 343 and 351 open it
// inside the bracket through an OpenOutput step.
const std::array kCatalogue = {
    CatalogueEntry{201, kStop, Ending::LeaveBusy},
    CatalogueEntry{202, kStart, Ending::LeaveBusy},
    CatalogueEntry{203, kRestart, Ending::LeaveBusy},
    CatalogueEntry{204, kReboot, Ending::EndSession},
    CatalogueEntry{205, kShutDown, Ending::EndSession},
    CatalogueEntry{206, kStandby, Ending::EndSession},
    CatalogueEntry{211, kLogStart, Ending::LeaveBusy},
    CatalogueEntry{212, kLogStop, Ending::LeaveBusy},
    CatalogueEntry{213, kLogDelete, Ending::LeaveBusy},
    CatalogueEntry{214, kLogCopy, Ending::LeaveBusy},
    CatalogueEntry{221, kInterrupts, Ending::LeaveBusy, true},
    CatalogueEntry{342, kDisk, Ending::LeaveBusy},
    CatalogueEntry{343, kNetwork, Ending::LeaveBusy},
    CatalogueEntry{351, kSortPatch, Ending::LeaveBusy},
    CatalogueEntry{361, kUpdatePatch, Ending::LeaveBusy},
};

// Counted from the start time passed to RunStep, not from the moment the command is sent, so
// earlier steps of the same entry use part of it.
constexpr int kPowerOffLimitMs = 500;
// After interrupting the live log, how long the shell may take to prompt.
constexpr int kPromptReturnMs = 2000;

// Each kind maps to one call; RestartServer wraps the restart line between statuses 27 and 26.
void RunStep(App& app, const CommandStep& step, std::chrono::steady_clock::time_point start) {
  switch (step.kind) {
    case K::Status: app.ShowStatus(step.code); return;
    case K::Run: RemoteCommand(app, step.line); return;
    case K::RunCaptured: {
      CommandOptions o;
      o.captureOutput = true;
      RemoteCommand(app, step.line, o);
      return;
    }
    case K::RunLimited: {
      CommandOptions o;
      o.timeLimitMs = kPowerOffLimitMs;
      o.start = start;
      RemoteCommand(app, step.line, o);
      return;
    }
    case K::OpenOutput: OpenOutputWindow(app); return;
    case K::CloseSession: CloseConnection(app); return;
    case K::RestartServer:
      app.ShowStatus(27);
      RemoteCommand(app, "/etc/init.d/fidelio restart\n");
      app.ShowStatus(26);
      return;
  }
}

// Stands in for LeaveBusy in the power-off entries. The connection was already closed by a
// CloseSession step, so this clears lost and shows the disconnected state, without status 23.
void EndSession(App& app) {
  app.state.session.lost = false;
  ShowConnectImage(app, false);
  app.state.sessionState = SessionState::Off;
  RefreshMenuState(app);
  app.ui.SetEnabled(ids::kConnectButton, true);
}

// Runs on the worker thread that StartLiveMode starts, with all of its work inside its own busy
// bracket.
void RunLiveMode(App& app, std::stop_token stop) {
  EnterBusy(app);
  CommandOptions o;
  o.captureOutput = true;
  o.watchStop = true;
  o.connectionReport = ReportStyle::Inline;
  o.stop = stop;
  // The follow command's output is captured, and the stop token is passed so that a stop request
  // can end the wait.
  CommandResult r = RemoteCommand(app, "tail -f /tmp/Fidelio.log\n", o);
  if (r == CommandResult::Completed || r == CommandResult::Stopped) {
    // The follow command runs on in the appliance's shell: interrupt it and
    // let the prompt come back, so the next command does not wait for it.
    CommandOptions back;
    back.timeLimitMs = kPromptReturnMs;
    back.stop = stop;
    // The session is dropped only when the interrupt did not complete, no stop was requested and a
    // connection still exists; a stop request or an already closed connection leaves things as
    // they are.
    if (RemoteCommand(app, "\x03", back) != CommandResult::Completed && !stop.stop_requested() &&
        app.state.session.Connection())
      DropLostSession(app);
  }
  // Status 41 and LeaveBusy run on every path, including after DropLostSession.
  app.ShowStatus(41);
  LeaveBusy(app);
}

}  // namespace

std::span<const CatalogueEntry> DeviceCatalogue() { return kCatalogue; }

const CatalogueEntry* FindCatalogueEntry(int menuId) {
  for (const auto& e : kCatalogue)
    if (e.menuId == menuId) return &e;
  return nullptr;
}

// An unknown id does nothing, not even the busy bracket.
void RunCatalogueEntry(App& app, int menuId) {
  const CatalogueEntry* entry = FindCatalogueEntry(menuId);
  if (!entry) return;
  // One start time serves every step, so every RunLimited step of the entry measures its limit
  // from here.
  const auto start = std::chrono::steady_clock::now();
  if (entry->outputBeforeBracket) OpenOutputWindow(app);
  EnterBusy(app);
  for (const auto& step : entry->steps) RunStep(app, step, start);
  if (entry->ending == Ending::EndSession)
    EndSession(app);
  else
    LeaveBusy(app);
}

void StartLiveMode(App& app) {
  // The stop request is cleared before the new worker starts.
  app.state.stopRequest = false;
  OpenOutputWindow(app);
  // The lambda captures app by reference, so app must outlive the worker. Assigning into
  // workerThread goes through Worker's move assignment, which stops any previous worker first.
  app.state.workerThread = Worker::Start([&app](std::stop_token stop) { RunLiveMode(app, stop); });
}

}  // namespace velmora
