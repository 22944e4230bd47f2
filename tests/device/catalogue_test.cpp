// Each catalogue entry: its exact shell lines, its messages in order, and how
// it ends; and the live mode.
#include <gtest/gtest.h>

#include "device/connection.h"
#include "device/device_commands.h"
#include "device/remote_command.h"
#include "device_fixture.h"
#include "scripted_telnet_peer.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

using Peer = ScriptedTelnetPeer;
constexpr auto kPrompt = Peer::kPrompt;

class CatalogueTest : public DeviceTest {
 protected:
  // Connects to the peer's port, then marks the log with a -- line so that later checks see only
  // what came after login.
  void LogIn(Peer& peer) {
    PointAt(peer.port());
    ASSERT_TRUE(ToggleConnection(*app));
    app->log.Append("--");
  }
  // Drops every line up to and including the last -- marker; the base of the reverse iterator
  // points just past that marker.
  std::vector<std::string> LogSinceLogin() const {
    auto lines = LogLines();
    lines.erase(lines.begin(), std::find(lines.rbegin(), lines.rend(), "--").base());
    return lines;
  }
  // Polls every 5 ms until done is true or the limit passes, then checks once more so a result
  // that arrives at the deadline still counts.
  bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
      if (done()) return true;
    return done();
  }
};

// One catalogue entry: its menu id, the shell lines the peer must receive, the status codes logged
// in order, and whether the entry ends the session.
struct EntryCase {
  int id;
  std::vector<std::string> lines;
  std::vector<int> statuses;
  bool endsSession;
};

TEST_F(CatalogueTest, EveryEntrySendsItsLinesAndWritesItsMessages) {
  const std::string restart = "/etc/init.d/fidelio restart";
  // Only entries 204, 205 and 206 end the session; the rest leave it on, with the connect button
  // showing connected and menu 201 enabled.
  const EntryCase cases[] = {
      {201, {"/etc/init.d/fidelio stop"}, {27, 24}, false},
      {202, {"/etc/init.d/fidelio start"}, {27, 25}, false},
      {203, {restart}, {27, 26}, false},
      {204, {"reboot"}, {28, 27, 29}, true},
      {205, {"shutdown -h 0"}, {30}, true},
      {206, {"bash /opt/Fidelio/bin/dacapo"}, {27, 31}, true},
      {211, {"touch /DEBUG", restart}, {36, 37, 27, 26}, false},
      {212, {"rm /DEBUG", "rm /tmp/Fidelio.log", restart}, {38, 39, 27, 26}, false},
      {213, {"rm /tmp/Fidelio.log"}, {42}, false},
      {214, {"cp -a /tmp/Fidelio.log /audio/import"}, {40}, false},
      {221, {"more /proc/interrupts"}, {44, 45}, false},
      {342, {"df"}, {80, 81}, false},
      {343, {"ifconfig", "iwconfig"}, {82, 83}, false},
      {351, {"rm -r /usr/lib/locale"}, {78, 79}, false},
      {361, {"chmod 777 /data/updatefile"}, {27, 91}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // A fresh peer and login for each case keep each entry's lines and log apart.
    Peer peer(Peer::FullLogin());
    LogIn(peer);
    RunCatalogueEntry(*app, c.id);
    EXPECT_EQ(peer.Lines(), c.lines);
    std::vector<std::string> expected;
    for (int code : c.statuses) expected.push_back(Statuses({code})[0]);
    EXPECT_EQ(LogSinceLogin(), expected);
    EXPECT_EQ(app->state.sessionState, c.endsSession ? SessionState::Off : SessionState::On);
    EXPECT_EQ(app->state.session.Connection() == nullptr, c.endsSession);
    EXPECT_EQ(model.GadgetImage(ids::kConnectButton),
              c.endsSession ? ids::kImageDisconnected : ids::kImageConnected);
    EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
    EXPECT_EQ(model.IsMenuItemEnabled(201), !c.endsSession);
    // Closing again and forcing Off put the app back in a logged-out state before the next case
    // logs in.
    if (c.endsSession) CloseConnection(*app);
    app->state.sessionState = SessionState::Off;
  }
}

TEST_F(CatalogueTest, CapturedQueriesShowTheirOutput) {
  Peer peer(Peer::FullLogin(), {{"ifconfig", {"ifconfig\r\n", "eth0 up\r\n", kPrompt}},
                                {"iwconfig", {"iwconfig\r\n", "eth1 IEEE\r\n", kPrompt}}});
  LogIn(peer);
  RunCatalogueEntry(*app, 343);
  // Captured output is each command's raw echo, reply and prompt, joined with no separator between
  // commands.
  EXPECT_EQ(model.Text(ids::kOutputText),
            "ifconfig\r\neth0 up\r\nhifidelio:/audio/import#iwconfig\r\neth1 IEEE\r\nhifidelio:/audio/import#");
}

TEST_F(CatalogueTest, PowerOffGivesUpOnASilentApplianceAfter500Ms) {
  for (int id : {205, 206}) {
    SCOPED_TRACE(id);
    // The peer only echoes these commands and never sends a prompt, so the entry must wait at
    // least 500 ms, log its status and drop the connection.
    Peer peer(Peer::FullLogin(), {{"shutdown -h 0", {"shutdown -h 0\r\n"}},
                                  {"bash /opt/Fidelio/bin/dacapo", {"bash /opt/Fidelio/bin/dacapo\r\n"}}});
    LogIn(peer);
    const auto start = std::chrono::steady_clock::now();
    RunCatalogueEntry(*app, id);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(LogSinceLogin().back(), Statuses({id == 205 ? 30 : 31})[0]);
    EXPECT_EQ(app->state.session.Connection(), nullptr);
    EXPECT_EQ(app->state.sessionState, SessionState::Off);
  }
}

TEST_F(CatalogueTest, RebootThatDropsTheConnectionEndsDisconnected) {
  // The peer hangs up after the reboot text, and status 23 is then logged ahead of the entry's
  // three codes.
  Peer peer(Peer::FullLogin(), {{"reboot", {"reboot\r\n", "The system is going down\r\n", Peer::kHangUp}}});
  LogIn(peer);
  RunCatalogueEntry(*app, 204);
  EXPECT_EQ(LogSinceLogin(), Statuses({23, 28, 27, 29}));
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  EXPECT_EQ(model.GadgetImage(ids::kConnectButton), ids::kImageDisconnected);
}

TEST_F(CatalogueTest, LiveModeEndsOnStopAndLeavesTheShellAtAPrompt) {
  Peer peer(Peer::FullLogin(), {{"tail -f /tmp/Fidelio.log", {"tail -f /tmp/Fidelio.log\r\n", "line one\r\n"}},
                                {"\x03", {"^C\r\n", kPrompt}}});
  LogIn(peer);
  app->state.stopRequest = true;  // left over from an earlier window: must not end this one
  StartLiveMode(*app);
  ASSERT_TRUE(WaitUntil([&] { return model.Text(ids::kOutputText).find("line one") != std::string::npos; }));
  // The session counts as Off while live mode streams, and goes back to On once it ends.
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  // Closing the output window and setting the stop request end the loop, which then sends Ctrl-C,
  // waits for the prompt, logs 41 and clears the stop flag.
  model.CloseWindow(ids::kOutputWindow);
  app->state.stopRequest = true;
  ASSERT_TRUE(WaitUntil([&] { return !app->state.workerThread.Running(); }));
  EXPECT_EQ(LogSinceLogin(), Statuses({41}));
  EXPECT_EQ(app->state.sessionState, SessionState::On);
  EXPECT_FALSE(app->state.stopRequest);
  // The next command finds the prompt.
  EXPECT_EQ(RemoteCommand(*app, "true\n"), CommandResult::Completed);
  EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"tail -f /tmp/Fidelio.log", "\x03", "true"}));
}

TEST_F(CatalogueTest, LiveModeEndsOnAMarkerInTheLog) {
  // A line that carries the marker text ends live mode on its own, with no stop request, and the
  // output window stays open.
  Peer peer(Peer::FullLogin(), {{"tail -f /tmp/Fidelio.log", {"tail -f /tmp/Fidelio.log\r\n", "hifidelio: x\r\n"}},
                                {"\x03", {"^C\r\n", kPrompt}}});
  LogIn(peer);
  StartLiveMode(*app);
  ASSERT_TRUE(WaitUntil([&] { return !app->state.workerThread.Running(); }));
  EXPECT_EQ(LogSinceLogin(), Statuses({41}));
  EXPECT_TRUE(model.IsWindowOpen(ids::kOutputWindow));
  EXPECT_EQ(app->state.sessionState, SessionState::On);
}

TEST_F(CatalogueTest, LiveModeWhoseShellDoesNotComeBackClosesTheSession) {
  // The peer answers Ctrl-C with nothing, so no prompt comes back; the worker then logs 23 before
  // 41 and closes the whole session.
  Peer peer(Peer::FullLogin(), {{"tail -f /tmp/Fidelio.log", {"tail -f /tmp/Fidelio.log\r\n", "line\r\n"}},
                                {"\x03", {}}});
  LogIn(peer);
  StartLiveMode(*app);
  ASSERT_TRUE(WaitUntil([&] { return model.Text(ids::kOutputText).find("line") != std::string::npos; }));
  app->state.stopRequest = true;
  ASSERT_TRUE(WaitUntil([&] { return !app->state.workerThread.Running(); }));
  EXPECT_EQ(LogSinceLogin(), Statuses({23, 41}));
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
}

TEST_F(CatalogueTest, LiveModeWithoutConnectionAsksInline) {
  // With no login, live mode raises the connection error requester from the worker and still logs
  // status 41 when it finishes.
  StartLiveMode(*app);
  ASSERT_TRUE(WaitUntil([&] { return !app->state.workerThread.Running(); }));
  EXPECT_EQ(frontend.Requesters(), std::vector<std::string>{"Error|The connection could not be established"});
  EXPECT_EQ(LogLines().back(), Statuses({41})[0]);
}

}  // namespace
}  // namespace velmora::test
