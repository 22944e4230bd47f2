/*
 * Drives the connect button. When a session is open, ToggleConnection tears it down; otherwise it
 * probes the appliance three times, opens a telnet connection and feeds each received chunk to
 * HandleLoginChunk until the login completes or a ten-second window runs out. HandleLoginChunk
 * asks PlanLoginTurn what to send, then stores the version and identity fields in the shared
 * session and shows them. Every failure path ends in SessionState::Off with the connect button
 * enabled again.
 */
#include "device/connection.h"

#include <chrono>

#include "app/app.h"
#include "app/text_encoding.h"
#include "device/login_dialogue.h"
#include "device/poll_chunk.h"
#include "device/probe_device.h"
#include "ui/ids.h"
#include "ui/main_window.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
// One window covers the probes, the connect and the login; the connect timeout gets whatever is
// left of it.
constexpr auto kLoginWindow = std::chrono::milliseconds(10000);
// Short waits keep the window's deadline exact; data wakes them at once.
constexpr int kLoginPollMs = 50;

// Goes negative once the deadline has passed, which ends the login loop.
int MsLeft(Clock::time_point deadline) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// Returns false so that ToggleConnection can return its result directly.
bool Disconnect(App& app) {
  ShowConnectImage(app, false);
  CloseConnection(app);
  app.state.sessionState = SessionState::Off;
  RefreshMenuState(app);
  app.ShowStatus(23);
  app.ui.SetEnabled(ids::kConnectButton, true);
  return false;
}

bool LoginFailed(App& app) {
  app.ShowStatus(32);
  app.ShowStatus(33);
  ShowConnectImage(app, false);
  CloseConnection(app);
  app.ui.SetEnabled(ids::kConnectButton, true);
  app.state.sessionState = SessionState::Off;
  return false;
}

}  // namespace

bool ToggleConnection(App& app) {
  // The deadline is taken before probing, so time spent on the probes counts against the login
  // window.
  const auto deadline = Clock::now() + kLoginWindow;
  app.ui.SetEnabled(ids::kConnectButton, false);
  if (app.state.sessionState != SessionState::Off) return Disconnect(app);

  app.ShowStatus(13);
  int answers = 0;
  // All three probes always run, even after one has answered; a single answer is enough to go on.
  for (int probe = 0; probe < 3; ++probe) answers += ProbeDevice(app) ? 1 : 0;
  if (answers == 0) {
    app.ShowStatus(15);
    app.ui.SetEnabled(ids::kConnectButton, true);
    return false;
  }
  app.ShowStatus(14);
  app.ShowStatus(16);
  DeviceSession& session = app.state.session;
  session.loginStep = 0;
  // Clearing the marker and the step restarts the login plan from its beginning.
  session.promptMarker.set("");

  std::unique_ptr<TcpConnection> connection;
  if (app.tcp)
    connection = app.tcp->Connect(app.state.deviceIp.get(), app.config.telnetPort, std::max(1, MsLeft(deadline)));
  if (!connection) {
    app.ShowError(4);
    app.ShowStatus(18);
    ShowConnectImage(app, false);
    app.state.sessionState = SessionState::Off;
    app.ui.SetEnabled(ids::kConnectButton, true);
    return false;
  }
  session.SetConnection(std::move(connection));
  app.ShowStatus(17);

  while (MsLeft(deadline) >= 0) {
    // Each wait is at most 50 ms and never runs past the deadline; with 30 ms left, for example,
    // the poll waits 30 ms.
    PolledChunk polled = PollChunk(app, std::min(kLoginPollMs, std::max(0, MsLeft(deadline))));
    if (polled.kind == PolledChunk::Kind::Closed) break;  // nothing more can come
    // A missing buffer shows error 5, but the loop keeps polling until the deadline.
    if (polled.kind == PolledChunk::Kind::NoBuffer) {
      app.ShowError(5);
    } else if (polled.kind == PolledChunk::Kind::Chunk && HandleLoginChunk(app, polled.raw)) {
      ShowConnectImage(app, true);
      app.state.sessionState = SessionState::On;
      app.ui.SetEnabled(ids::kConnectButton, true);
      RefreshMenuState(app);
      return true;
    }
  }
  return LoginFailed(app);
}

bool HandleLoginChunk(App& app, std::string_view rawChunk) {
  DeviceSession& session = app.state.session;
  LoginState state{session.promptMarker.get(), session.loginStep};
  LoginTurn turn = PlanLoginTurn(state, rawChunk, app.state.userName.get(), app.state.password.get());
  auto connection = session.Connection();
  // A send is skipped when there is nothing to send or when the connection has been closed in the
  // meantime.
  auto send = [&](const std::string& bytes) {
    if (!bytes.empty() && connection) connection->Send(bytes);
  };
  // Refusals go out first; the turn's reply is sent only after the version, the ids and the status
  // have been handled.
  send(turn.refusals);
  if (turn.version) {
    session.softwareVersion.set(*turn.version);
    app.ui.SetText(ids::kVersionField, Latin1ToUtf8(*turn.version));
  }
  if (turn.ids) {
    session.lanMac.set(turn.ids->lanMac);
    session.wlanMac.set(turn.ids->wlanMac);
    session.serialNumber = turn.ids->serialNumber;
    app.ui.SetText(ids::kSerialField, std::to_string(turn.ids->serialNumber));
    app.ui.SetText(ids::kLanMacField, Latin1ToUtf8(turn.ids->lanMac));
    app.ui.SetText(ids::kWlanMacField, Latin1ToUtf8(turn.ids->WlanMacShown()));
  }
  if (turn.status) app.ShowStatus(turn.status);
  send(turn.reply);
  // The next login state is stored only after the reply has gone out, so the following chunk is
  // planned against it.
  session.promptMarker.set(turn.next.promptMarker);
  session.loginStep = turn.next.loginStep;
  return turn.complete;
}

void CloseConnection(App& app) {
  // The socket closes with the last holder: a reader in another thread keeps
  // its descriptor valid until its current short wait ends.
  app.state.session.SetConnection(nullptr);
}

void DropLostSession(App& app) {
  // lost is set before Disconnect runs, so a surrounding busy bracket can see that the session
  // died.
  app.state.session.lost = true;
  Disconnect(app);
}

}  // namespace velmora
