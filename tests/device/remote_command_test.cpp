// RemoteCommand's ways out of its wait, and the busy bracket.
#include <gtest/gtest.h>

#include "device/connection.h"
#include "device/remote_command.h"
#include "device_fixture.h"
#include "scripted_telnet_peer.h"
#include "ui/ids.h"
#include "ui/output_window.h"

namespace velmora::test {
namespace {

using Peer = ScriptedTelnetPeer;
constexpr auto kPrompt = Peer::kPrompt;

class RemoteCommandTest : public DeviceTest {
 protected:
  void LogIn(Peer& peer) {
    PointAt(peer.port());
    ASSERT_TRUE(ToggleConnection(*app));
  }
  // Checks the state every lost or ended session must leave: no connection, session Off, the
  // disconnected button image, menu 221 disabled, and status 23 as the last log line.
  void ExpectDisconnected() {
    EXPECT_EQ(app->state.session.Connection(), nullptr);
    EXPECT_EQ(app->state.sessionState, SessionState::Off);
    EXPECT_EQ(model.GadgetImage(ids::kConnectButton), ids::kImageDisconnected);
    EXPECT_FALSE(model.IsMenuItemEnabled(221));
    EXPECT_EQ(LogLines().back(), Statuses({23})[0]);
  }
};

TEST_F(RemoteCommandTest, CompletionByChunk) {
  constexpr auto kPause = Peer::kPause;
  // Each kPause puts 300 ms between writes, so the parts before and after it reach the program as
  // separate chunks.
  Peer peer(Peer::FullLogin(), {
                                   {"early", {"early\r\n", "see hifidelio: here\r\n", kPause, kPrompt}},
                                   {"split", {"split\r\n", "hifide", kPause, "lio:/audio/import# "}},
                                   {"split2", {"split2\r\n", "hifide", kPause, "lio:/audio/import# ", kPause, kPrompt}},
                               });
  LogIn(peer);
  // The marker inside the output ends the wait at that chunk.
  EXPECT_EQ(RemoteCommand(*app, "early\n"), CommandResult::Completed);
  // receivedText holds the chunk in which the marker was found, not the echo written 30 ms
  // earlier.
  EXPECT_EQ(app->state.session.receivedText.get(), "see hifidelio: here\r\n");
  EXPECT_EQ(RemoteCommand(*app, "true\n"), CommandResult::Completed);  // takes the late prompt
  EXPECT_EQ(RemoteCommand(*app, "true\n"), CommandResult::Completed);
  // Whether the two replies above came as one chunk depends on timing (a slow
  // build gets them apart): take whatever is still under way before the split.
  CommandOptions drain;
  drain.timeLimitMs = 300;
  // No reply contains this completion text, so the call can only run out its 300 ms, absorbing any
  // prompt still on its way.
  drain.completionText = "\x01";
  EXPECT_EQ(RemoteCommand(*app, "true\n", drain), CommandResult::TimeLimit);
  // A prompt split over two chunks is not seen; the next whole one is.
  CommandOptions limited;
  limited.timeLimitMs = 800;
  // split's prompt arrives as "hifide" and "lio:/audio/import# " 300 ms apart. Neither chunk
  // contains the marker, so the call waits out its 800 ms.
  EXPECT_EQ(RemoteCommand(*app, "split\n", limited), CommandResult::TimeLimit);
  EXPECT_EQ(RemoteCommand(*app, "split2\n"), CommandResult::Completed);
  // split2's last chunk is the whole prompt, and receivedText ends up as just that chunk.
  EXPECT_EQ(app->state.session.receivedText.get(), "hifidelio:/audio/import# ");
  // "true" appears three times: the two explicit calls and the drain.
  EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"early", "true", "true", "true", "split", "split2"}));
}

TEST_F(RemoteCommandTest, TimeLimitStopAndEmptyCompletion) {
  Peer peer(Peer::FullLogin(), {{"quiet", {"quiet\r\n"}}, {"chatty", {"chatty\r\n", "a\r\n", "b\r\n"}}});
  LogIn(peer);
  CommandOptions limit;
  limit.timeLimitMs = 500;
  EXPECT_EQ(RemoteCommand(*app, "quiet\n", limit), CommandResult::TimeLimit);

  // The stop request is already set when the command starts; the call returns Stopped and clears
  // the flag.
  app->state.stopRequest = true;
  CommandOptions watch;
  watch.watchStop = true;
  EXPECT_EQ(RemoteCommand(*app, "chatty\n", watch), CommandResult::Stopped);
  EXPECT_FALSE(app->state.stopRequest);

  CommandOptions never;
  // An empty completion text never matches, so only the time limit ends the call. Unlike the
  // silence bound, this leaves the session alive.
  never.completionText = "";
  never.timeLimitMs = 300;
  EXPECT_EQ(RemoteCommand(*app, "true\n", never), CommandResult::TimeLimit);
  EXPECT_NE(app->state.session.Connection(), nullptr);
}

TEST_F(RemoteCommandTest, CapturedOutputIsTrimmedOfBlanksAndShownAsUtf8) {
  Peer peer(Peer::FullLogin(), {{"cat x", {"cat x\r\n", Peer::kPause, "  caf\xE9 one ", Peer::kPause, " two  \r\n", kPrompt}}});
  LogIn(peer);
  OpenOutputWindow(*app);
  CommandOptions o;
  o.captureOutput = true;
  EXPECT_EQ(RemoteCommand(*app, "cat x\n", o), CommandResult::Completed);
  // Each chunk is trimmed of blanks at both ends and joined without a separator. "  caf\xE9 one "
  // becomes "caf\xE9 one", " two  \r\n" keeps its blanks before the line end, and the prompt loses
  // its trailing space. The byte E9 comes out as the two bytes C3 A9.
  EXPECT_EQ(model.Text(ids::kOutputText), "cat x\r\ncaf\xC3\xA9 onetwo  \r\nhifidelio:/audio/import#");
}

TEST_F(RemoteCommandTest, LostConnectionDuringACommandEndsTheSession) {
  Peer peer(Peer::FullLogin(), {{"die", {"die\r\n", Peer::kHangUp}}});
  LogIn(peer);
  // The command runs inside the busy bracket as a worker's would, and the session's end is checked
  // only after LeaveBusy.
  EnterBusy(*app);
  EXPECT_EQ(RemoteCommand(*app, "die\n"), CommandResult::NoConnection);
  LeaveBusy(*app);
  ExpectDisconnected();
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
}

TEST_F(RemoteCommandTest, SilentApplianceIsGivenUpAfterTheSilenceBound) {
  Peer peer(Peer::FullLogin(), {{"hang", {"hang\r\n"}}});
  LogIn(peer);
  CommandOptions o;
  o.silenceBoundMs = 300;
  // The peer echoes "hang" and then writes nothing. After 300 ms of silence the command gives up
  // and the session is torn down.
  EXPECT_EQ(RemoteCommand(*app, "hang\n", o), CommandResult::NoConnection);
  ExpectDisconnected();
}

TEST_F(RemoteCommandTest, MissingConnectionIsReportedInEitherStyle) {
  struct Case {
    const char* language;
    ReportStyle style;
    const char* shown;
  } cases[] = {
      {"English", ReportStyle::Catalogue, "Error|The connection could not be established!"},
      {"English", ReportStyle::Inline, "Error|The connection could not be established"},
      {"Deutsch", ReportStyle::Inline, "Fehler|Die Verbindung konnte nicht hergestellt werden"},
  };
  // No login happens in this test, so every call finds no connection. Only the catalogue style
  // adds the exclamation mark, and the inline style follows the language setting.
  for (const auto& c : cases) {
    app->state.language.set(c.language);
    CommandOptions o;
    o.connectionReport = c.style;
    EXPECT_EQ(RemoteCommand(*app, "true\n", o), CommandResult::NoConnection);
    EXPECT_EQ(frontend.Requesters().back(), c.shown);
  }
}

TEST_F(RemoteCommandTest, BusyBracket) {
  Peer peer(Peer::FullLogin());
  LogIn(peer);
  EnterBusy(*app);
  // While busy, the session counts as Off and the connect button and menu 201 are disabled, but
  // menu 401 stays enabled.
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  EXPECT_FALSE(model.IsEnabled(ids::kConnectButton));
  EXPECT_FALSE(model.IsMenuItemEnabled(201));
  EXPECT_TRUE(model.IsMenuItemEnabled(401));
  LeaveBusy(*app);
  EXPECT_EQ(app->state.sessionState, SessionState::On);
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  EXPECT_TRUE(model.IsMenuItemEnabled(201));
}

}  // namespace
}  // namespace velmora::test
