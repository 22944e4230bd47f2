// The report mailer against a scripted peer: exact lines, refusals at every
// step, replies in pieces, silence and hang-ups.
#include <gtest/gtest.h>

#include <functional>

#include "mail/base64.h"
#include "mail/report_dialogue.h"
#include "mail/report_mailer.h"
#include "scripted_smtp_peer.h"

namespace velmora {
namespace {

using test::ScriptedSmtpPeer;

ReportMailSettings Account(std::uint16_t port) {
  return {"127.0.0.1", port, "user", "secret", "from@test", "to@test"};
}

// What the peer sees of one report with body "first\n.\nlast", by step.
const std::vector<std::pair<int, std::string>> kWire = {
    {2, "EHLO localhost\r\n"},
    {3, "AUTH LOGIN\r\n"},
    {4, "dXNlcg==\r\n"},
    {5, "c2VjcmV0\r\n"},
    {6, "MAIL FROM: <from@test>\r\n"},
    {7, "RCPT TO: <to@test>\r\n"},
    {8, "DATA\r\n"},
    {9, "From: <from@test>\r\n"},
    {10, "To: <to@test>\r\n"},
    {11, "Subject: Report von Hifidelio\r\n\r\n"},
    {12, "first\r\n..\r\nlast\r\n"},
    {13, ".\r\n"},
    {14, "QUIT\r\n"},
};
// The lone "." line must reach the wire dot-stuffed as "..", with every LF turned into CRLF (step
// 12).
constexpr std::string_view kBody = "first\n.\nlast";

// Joins every wire line whose step is at most lastStep. WireUpTo(1) is empty, because the greeting
// comes from the peer.
std::string WireUpTo(int lastStep) {
  std::string out;
  for (const auto& [step, wire] : kWire)
    if (step <= lastStep) out += wire;
  return out;
}

// Each call uses a fresh connector and the default timeouts unless others are passed.
MailOutcome SendTo(ScriptedSmtpPeer& peer, MailTimeouts timeouts = {}) {
  auto tcp = MakePosixTcpConnector();
  return ReportMailer(*tcp, timeouts).Send(Account(peer.port()), kReportSubject, kBody);
}

TEST(ReportMailerPeer, AcceptingServerSeesExactLinesInOrder) {
  ScriptedSmtpPeer peer(ScriptedSmtpPeer::AcceptAll());
  auto outcome = SendTo(peer);
  EXPECT_TRUE(outcome.sent);
  auto received = peer.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], WireUpTo(14));
}

TEST(ReportMailerPeer, StopsAtFirstUnexpectedCodeWithoutQuit) {
  // Each case turns one reply into a 554. The failed step is the step whose reply was refused, and
  // the peer has seen exactly the lines up to it, with no QUIT after. "." is the reply to the end
  // of data.
  const std::pair<std::string, int> refusals[] = {
      {"GREETING", 1}, {"EHLO", 2}, {"AUTH", 3}, {"USER", 4}, {"PASS", 5},
      {"MAIL", 6},     {"RCPT", 7}, {"DATA", 8}, {".", 13},
  };
  for (const auto& [key, step] : refusals) {
    auto script = ScriptedSmtpPeer::AcceptAll();
    script[key] = {"554 refused\r\n"};
    ScriptedSmtpPeer peer(script);
    auto outcome = SendTo(peer);
    EXPECT_FALSE(outcome.sent) << key;
    EXPECT_EQ(outcome.failedStep, step) << key;
    auto received = peer.Received();
    ASSERT_EQ(received.size(), 1u) << key;
    EXPECT_EQ(received[0], WireUpTo(step)) << key;  // greeting refused: not a single line
  }
}

TEST(ReportMailerPeer, RepliesWrittenInPiecesAreReadWhole) {
  auto script = ScriptedSmtpPeer::AcceptAll();
  // The replies use multi-line "NNN-" continuations, split a reply code in the middle and split a
  // CR from its LF, all of which must be read as single replies.
  script["GREETING"] = {"220-first\r\n", "220-second\r\n", "220 last\r\n"};
  script["EHLO"] = {"250-peer\r\n", "250-SIZE 1000\r\n", "250-8BITMIME\r\n", "250 AUTH LOGIN\r\n"};
  script["MAIL"] = {"25", "0 o", "k\r\n"};
  script["."] = {"250-queued\r", "\n250 as 17\r\n"};
  ScriptedSmtpPeer peer(script);
  EXPECT_TRUE(SendTo(peer).sent);
  auto received = peer.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], WireUpTo(14));
}

TEST(ReportMailerPeer, SilenceOrHangUpEndsTheExchange) {
  const MailTimeouts shortWait{2000, 300};
  // Each case leaves one reply unfinished or hangs up. The failed step is the one whose reply was
  // awaited, and the short limits let each case end quickly.
  const std::tuple<const char*, std::string, std::vector<std::string>, int> cases[] = {
      {"silent server", "GREETING", {}, 1},
      {"reply never ends", "EHLO", {"250-peer\r\n"}, 2},
      {"line never ends", "AUTH", {"334 VXNl"}, 3},
      {"hang-up after password", "PASS", {ScriptedSmtpPeer::kHangUp}, 5},
      {"hang-up mid-reply", "DATA", {"354-go\r\n", ScriptedSmtpPeer::kHangUp}, 8},
  };
  for (const auto& [name, key, writes, step] : cases) {
    auto script = ScriptedSmtpPeer::AcceptAll();
    script[key] = writes;
    ScriptedSmtpPeer peer(script);
    auto outcome = SendTo(peer, shortWait);
    EXPECT_FALSE(outcome.sent) << name;
    EXPECT_EQ(outcome.failedStep, step) << name;
    auto received = peer.Received();
    ASSERT_EQ(received.size(), 1u) << name;
    EXPECT_EQ(received[0], WireUpTo(step)) << name;
  }
}

// Each Send opens its own connection, so the peer records two full exchanges.
TEST(ReportMailerPeer, TwoReportsUseTwoConnections) {
  ScriptedSmtpPeer peer(ScriptedSmtpPeer::AcceptAll());
  EXPECT_TRUE(SendTo(peer).sent);
  EXPECT_TRUE(SendTo(peer).sent);
  auto received = peer.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], WireUpTo(14));
  EXPECT_EQ(received[1], WireUpTo(14));
}

TEST(ReportMailerPeer, NoServerListeningFailsAtConnection) {
  std::uint16_t port;
  {
    // The peer closes at the end of this block, leaving a port with no listener; step 0 is the
    // connection itself.
    ScriptedSmtpPeer gone(ScriptedSmtpPeer::AcceptAll());
    port = gone.port();
  }
  auto tcp = MakePosixTcpConnector();
  auto outcome = ReportMailer(*tcp, {2000, 300}).Send(Account(port), kReportSubject, kBody);
  EXPECT_FALSE(outcome.sent);
  EXPECT_EQ(outcome.failedStep, 0);
}

TEST(ReportMailerPeer, UnusableFieldsSendNothing) {
  const std::string longest(kMaxCredentialBytes, 'u');
  ScriptedSmtpPeer peer(ScriptedSmtpPeer::AcceptAll());
  auto tcp = MakePosixTcpConnector();
  ReportMailer mailer(*tcp, {2000, 2000});

  auto account = Account(peer.port());
  account.user = longest;
  account.password = longest;
  EXPECT_TRUE(mailer.Send(account, kReportSubject, "").sent) << "768 bytes are allowed";

  // A credential one byte over kMaxCredentialBytes fails at the step that would carry it. A sender
  // or recipient containing CR or LF fails at step 6 or 7.
  const std::pair<std::function<void(ReportMailSettings&)>, int> cases[] = {
      {[&](auto& a) { a.user = longest + "u"; }, 4},
      {[&](auto& a) { a.password = longest + "p"; }, 5},
      {[](auto& a) { a.sender = "a@test>\r\nRCPT TO: <victim@test"; }, 6},
      {[](auto& a) { a.recipient = "b@test>\nDATA"; }, 7},
  };
  for (const auto& [spoil, step] : cases) {
    auto bad = Account(peer.port());
    spoil(bad);
    auto outcome = mailer.Send(bad, kReportSubject, kBody);
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.failedStep, step);
  }
  auto received = peer.Received();
  // The single recorded connection shows that the rejected sends never connected.
  ASSERT_EQ(received.size(), 1u) << "only the allowed mail made a connection";
  // The leading "\n" checks that the whole encoded credential sits on a line of its own.
  EXPECT_NE(received[0].find("\n" + Base64Encode(longest) + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace velmora
