// The connect button against a scripted appliance over real TCP.
#include <gtest/gtest.h>

#include "device/connection.h"
#include "device_fixture.h"
#include "scripted_telnet_peer.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

using namespace std::string_literals;
using Peer = ScriptedTelnetPeer;

// Appends b to a copy of a, so a login script and the steps after the first prompt form one
// dialogue for the peer.
std::vector<PeerStep> Join(std::vector<PeerStep> a, const std::vector<PeerStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class LoginTest : public DeviceTest {};

TEST_F(LoginTest, ClassicLoginSendsExactBytesAndFillsTheFields) {
  Peer peer(Join(Peer::ClassicLogin("root", "pw"), Peer::AfterFirstPrompt()));
  PointAt(peer.port());
  ASSERT_TRUE(ToggleConnection(*app));

  // The 24 leading bytes are everything the program sent before the user name. After them come the
  // user, the password and the three commands of AfterFirstPrompt, each ended by a bare newline.
  EXPECT_EQ(peer.Received(),
            "\xFF\xFC\x18\xFF\xFC\x20\xFF\xFC\x23\xFF\xFC\x27"
            "\xFF\xFC\x01\xFF\xFC\x1F\xFF\xFC\x21\xFF\xFE\x05"
            "root\npw\nmore /VERSION\nifconfig\ncd /audio/import/\n");
  EXPECT_EQ(app->state.sessionState, SessionState::On);
  EXPECT_EQ(model.GadgetImage(ids::kConnectButton), ids::kImageConnected);
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  EXPECT_TRUE(model.IsMenuItemEnabled(221));
  EXPECT_EQ(model.Text(ids::kVersionField), " Vers. 2.4.5");
  EXPECT_EQ(model.Text(ids::kSerialField), "3359829");
  EXPECT_EQ(model.Text(ids::kLanMacField), "00:11:22:33:44:55");
  EXPECT_EQ(model.Text(ids::kWlanMacField), "00:11:22:33:44:66");
  EXPECT_EQ(app->state.session.promptMarker.get(), "hifidelio:");
  EXPECT_EQ(LogLines(), Statuses({13, 14, 16, 17, 19, 20, 21, 22}));
  // The fixture's fake echo is asked three times during one connect.
  EXPECT_EQ(echo.calls(), 3);
}

TEST_F(LoginTest, ModernDaemonWithBannerAndCrNul) {
  // Extra requests in the first segment, a third segment of requests, CR NUL
  // for bare carriage returns, a banner before the first prompt.
  std::vector<PeerStep> login = {
      PeerStep::Send("\xFF\xFD\x18\xFF\xFD\x20\xFF\xFD\x23\xFF\xFD\x27\xFF\xFB\x25\xFF\xFB\x26\xFF\xFD\x24"),
      PeerStep::Expect("\xFF\xFE\x26"),
      PeerStep::Send("\xFF\xFD\x1F\xFF\xFB\x05\xFF\xFD\x21"),
      PeerStep::Expect("\xFF\xFC\x21"),
      PeerStep::Send("\xFF\xFD\x06\xFF\xFD\x00"s),
      PeerStep::Expect("\xFF\xFC\x00"s),
      PeerStep::Send("Debian GNU/Linux\r\n\r\0hifidelio login: "s),
      PeerStep::Expect("root\n"),
      PeerStep::Send("Password: "),
      PeerStep::Expect("pw\n"),
      PeerStep::Send("\r\nLast login: today\r\n\r\0hifidelio:~# "s),
  };
  Peer peer(Join(login, Peer::AfterFirstPrompt()));
  PointAt(peer.port());
  ASSERT_TRUE(ToggleConnection(*app)) << ::testing::PrintToString(peer.Received());
  // The banner lines and the CR NUL pairs must not leak into the marker, which comes from the
  // prompt "hifidelio:~# ".
  EXPECT_EQ(app->state.session.promptMarker.get(), "hifidelio:");
  EXPECT_EQ(model.Text(ids::kVersionField), " Vers. 2.4.5");
}

TEST_F(LoginTest, NoEth1AndHighMacByte) {
  Peer peer(Join(Peer::ClassicLogin("root", "pw"),
                 Peer::AfterFirstPrompt("hifidelio", "VERSION=\"2.04.05\"", Peer::Ifconfig("90:11:22:33:44:55", ""))));
  PointAt(peer.port());
  ASSERT_TRUE(ToggleConnection(*app));
  // The expected serial equals the MAC bytes 90, 33, 44, 55 read as one signed 32-bit number:
  // 0x90334455 wraps to -1875688363. The same reading of 00, 33, 44, 55 gives the 3359829 expected
  // in the classic case.
  EXPECT_EQ(model.Text(ids::kSerialField), "-1875688363");
  // Without an eth1 block in the listing, the WLAN field falls back to all zeros.
  EXPECT_EQ(model.Text(ids::kWlanMacField), "00:00:00:00:00:00");
}

TEST_F(LoginTest, ShortFirstPromptAsksForTheVersionAgain) {
  std::vector<PeerStep> login = {PeerStep::Send("login: "), PeerStep::Expect("root\n"), PeerStep::Send("Password: "),
                                 PeerStep::Expect("pw\n"), PeerStep::Send("a~# "), PeerStep::Expect("more /VERSION\n"),
                                 PeerStep::Send("\r\nhifidelio:~# ")};
  Peer peer(Join(login, Peer::AfterFirstPrompt()));
  PointAt(peer.port());
  ASSERT_TRUE(ToggleConnection(*app));
  EXPECT_EQ(peer.Lines().size(), 0u);  // nothing after the login
  const std::string sent = peer.Received();
  // "more /VERSION\n" is 14 bytes, so the first copy ending exactly where the last one begins
  // means the command went out twice with nothing between. The second copy is what
  // AfterFirstPrompt's first Expect consumes.
  EXPECT_EQ(sent.find("more /VERSION\n"), sent.rfind("more /VERSION\n") - 14);  // sent twice, back to back
}

TEST_F(LoginTest, WrongPasswordFailsWhenTheWindowEnds) {
  std::vector<PeerStep> login = {PeerStep::Send("login: ")};
  // A hundred rounds, each with a 200 ms pause, last well over 20 s, so the peer keeps refusing
  // until the program's 10 s login window closes instead of running out of script.
  for (int i = 0; i < 100; ++i)
    login = Join(login, {PeerStep::Expect("root\n"), PeerStep::Send("Password: "), PeerStep::Expect("pw\n"),
                         PeerStep::Pause(200), PeerStep::Send("\r\nLogin incorrect\r\nlogin: ")});
  Peer peer(login);
  PointAt(peer.port());
  EXPECT_FALSE(ToggleConnection(*app));
  EXPECT_TRUE(LogHasInOrder(Statuses({13, 14, 16, 17, 20, 21, 20, 21, 32, 33})));
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  EXPECT_EQ(model.GadgetImage(ids::kConnectButton), ids::kImageDisconnected);
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  // A failed login leaves no connection behind.
  EXPECT_EQ(app->state.session.Connection(), nullptr);
}

TEST_F(LoginTest, PeerThatClosesMidLoginEndsTheAttemptAtOnce) {
  // HangUp ends the peer's Talk right after the user name arrives, and Serve then closes the
  // socket.
  Peer peer({PeerStep::Send("login: "), PeerStep::Expect("root\n"), PeerStep::HangUp()});
  PointAt(peer.port());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ToggleConnection(*app));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));  // not the whole 10 s window
  EXPECT_EQ(LogLines(), Statuses({13, 14, 16, 17, 20, 32, 33}));
  EXPECT_EQ(app->state.session.Connection(), nullptr);
}

TEST_F(LoginTest, ProbesDecideWhetherToConnect) {
  // Each case sets how many of the three probes the fake echo answers, then checks only the log
  // lines written after that round's "--" marker.
  struct Case {
    int answered;
    std::vector<std::string> log;
  } cases[] = {
      {0, Statuses({13, 15})},
      {1, Statuses({13, 14, 16, 17, 32, 33})},  // one answer is enough; the port then stays silent
  };
  for (const auto& c : cases) {
    // The peer accepts but stays silent for 20 s. Its Pause loop rechecks stop_, so the destructor
    // at the end of each round still returns quickly.
    Peer peer({PeerStep::Pause(20000)});
    FakeEcho probes(c.answered);
    app->echo = &probes;
    app->log.Append("--");
    PointAt(peer.port());
    EXPECT_FALSE(ToggleConnection(*app));
    EXPECT_EQ(probes.calls(), 3);
    auto lines = LogLines();
    // Erases everything up to and including the last "--": base() of the found reverse iterator
    // points just past the marker. If no marker were found, rend().base() is begin() and nothing
    // is erased.
    lines.erase(lines.begin(), std::find(lines.rbegin(), lines.rend(), "--").base());
    EXPECT_EQ(lines, c.log) << c.answered;
    // Restores the fixture's echo before probes goes out of scope at the end of the round.
    app->echo = &echo;
  }
}

TEST_F(LoginTest, ClosedPortAndDisconnect) {
  int port;
  {
    // The peer is destroyed at the end of this block, closing its listener, so nothing is left
    // listening on the remembered port.
    Peer gone({});
    port = gone.port();
  }
  PointAt(static_cast<std::uint16_t>(port));
  EXPECT_FALSE(ToggleConnection(*app));
  // A refused connection shows the catalogue-style error requester, including its exclamation
  // mark.
  EXPECT_EQ(frontend.Requesters(), std::vector<std::string>{"Error|The connection could not be established!"});
  EXPECT_EQ(LogLines(), Statuses({13, 14, 16, 18}));

  Peer peer(Join(Peer::ClassicLogin("root", "pw"), Peer::AfterFirstPrompt()));
  PointAt(peer.port());
  ASSERT_TRUE(ToggleConnection(*app));
  // Toggling a live session disconnects it and returns false.
  EXPECT_FALSE(ToggleConnection(*app));
  EXPECT_EQ(LogLines().back(), Statuses({23})[0]);
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  EXPECT_EQ(model.GadgetImage(ids::kConnectButton), ids::kImageDisconnected);
  EXPECT_FALSE(model.IsMenuItemEnabled(221));
  // Confirms the peer received the last command of the login script.
  EXPECT_TRUE(peer.WaitFor("cd /audio/import/\n"));
}

}  // namespace
}  // namespace velmora::test
