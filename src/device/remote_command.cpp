/*
 * Sends one escaped line to the logged-in session, then polls chunk by chunk until the completion
 * text appears, a time limit passes, a stop is requested or the connection is lost. Each chunk has
 * its telnet layer removed, its option requests refused, and its text stored in the session and
 * optionally shown. EnterBusy and LeaveBusy bracket a device function: the session state is Off
 * between them. The session's lost flag is cleared on entry and decides whether LeaveBusy restores
 * On.
 */
#include "device/remote_command.h"

#include <algorithm>

#include "app/app.h"
#include "app/text_encoding.h"
#include "device/connection.h"
#include "device/poll_chunk.h"
#include "device/telnet_text.h"
#include "ui/ids.h"
#include "ui/main_window.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
// The longest single wait; data wakes it at once.
constexpr int kPollMs = 50;

// Catalogue style shows catalogue error 4, and Inline shows a message box in the current language.
void ReportNoConnection(App& app, ReportStyle style) {
  if (style == ReportStyle::Catalogue) {
    app.ShowError(4);
    return;
  }
  if (app.state.German())
    app.ui.MessageBox("Fehler", "Die Verbindung konnte nicht hergestellt werden");
  else
    app.ui.MessageBox("Error", "The connection could not be established");
}

void ReportNoBuffer(App& app, ReportStyle style) {
  if (style == ReportStyle::Catalogue) {
    app.ShowError(5);
    return;
  }
  if (app.state.German())
    app.ui.MessageBox("Fehler", "Konnte den angeforderten Speicher nicht reservieren!");
  else
    app.ui.MessageBox("Error", "Could not reserve the needed memory");
}

// Trims spaces at both ends and converts the Latin-1 text to UTF-8 for the output window. A chunk
// of only spaces adds nothing.
void Capture(App& app, std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  app.ui.AppendText(ids::kOutputText, Latin1ToUtf8(text));
  app.ui.ScrollToEnd(ids::kOutputText);
}

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

CommandResult RemoteCommand(App& app, std::string_view line, const CommandOptions& options) {
  DeviceSession& session = app.state.session;
  auto connection = session.Connection();
  if (!connection) {
    ReportNoConnection(app, options.connectionReport);
    return CommandResult::NoConnection;
  }
  if (!connection->Send(EscapeIac(line))) {
    DropLostSession(app);
    return CommandResult::NoConnection;
  }
  // The loop keeps no connection of its own; each poll and each refusal looks it up again.
  connection.reset();  // PollChunk looks the connection up afresh each pass
  const std::string completion = options.completionText ? *options.completionText : session.promptMarker.get();
  // Only commands with neither a limit nor a stop watch are subject to the silence bound below.
  const bool bounded = options.timeLimitMs || options.watchStop;
  auto lastData = Clock::now();
  for (;;) {
    int wait = kPollMs;
    if (options.timeLimitMs) {
      const long long left = *options.timeLimitMs - MsSince(options.start);
      if (left < 0) return CommandResult::TimeLimit;
      // The wait never runs past the limit. With 20 ms left it is 21, so the next pass sees -1 and
      // returns TimeLimit.
      wait = static_cast<int>(std::min<long long>(wait, left + 1));
    }
    if (options.stop.stop_requested()) return CommandResult::Stopped;
    PolledChunk polled = PollChunk(app, wait, options.stop);
    switch (polled.kind) {
      case PolledChunk::Kind::Closed:
        DropLostSession(app);
        return CommandResult::NoConnection;
      // Polling goes on after a failed buffer, but lastData is not renewed, so the failure counts
      // as silence.
      case PolledChunk::Kind::NoBuffer:
        ReportNoBuffer(app, options.bufferReport);
        break;
      case PolledChunk::Kind::NoData:
        if (!bounded && MsSince(lastData) > options.silenceBoundMs) {
          DropLostSession(app);
          return CommandResult::NoConnection;
        }
        break;
      case PolledChunk::Kind::Chunk: {
        lastData = Clock::now();
        TelnetChunk chunk = ReadTelnetChunk(polled.raw);
        if (!chunk.requests.empty())
          if (auto c = session.Connection()) c->Send(RefuseOptions(chunk.requests));
        session.receivedText.set(chunk.text);
        if (options.captureOutput) Capture(app, chunk.text);
        // An empty completion text never matches, so such a command ends only by limit, stop,
        // silence or loss.
        if (!completion.empty() && chunk.text.find(completion) != std::string::npos) return CommandResult::Completed;
        break;
      }
    }
    // exchange clears stopRequest as it reads it, so one request ends one command.
    if (options.watchStop && app.state.stopRequest.exchange(false)) return CommandResult::Stopped;
  }
}

// Clears the lost flag and holds the state at Off with the connect button disabled while one
// device function uses the session.
void EnterBusy(App& app) {
  app.state.session.lost = false;
  app.state.sessionState = SessionState::Off;
  app.ui.SetEnabled(ids::kConnectButton, false);
  RefreshMenuState(app);
}

void LeaveBusy(App& app) {
  // exchange reads and clears lost in one step, so the next bracket starts fresh.
  if (!app.state.session.lost.exchange(false)) app.state.sessionState = SessionState::On;
  app.ui.SetEnabled(ids::kConnectButton, true);
  RefreshMenuState(app);
}

}  // namespace velmora
