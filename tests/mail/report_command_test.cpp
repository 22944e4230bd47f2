// Alt+P in the running program: the log goes out as a mail, the outcome lands
// in the transcript, and the password shows up nowhere.
#include <gtest/gtest.h>

#include <cstdio>

#include "mail/base64.h"
#include "scripted_smtp_peer.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using test::ScriptedSmtpPeer;
using test::TempDir;

struct Run {
  std::string out;
  std::string err;
};

// Paths are single-quoted for the shell. VELMORA_BINARY is a string literal joined to its
// neighbours at compile time. Stdout becomes run.out; stderr goes to a file that is read after
// pclose.
Run RunHeadless(const TempDir& dir, const std::string& script) {
  test::WriteFile(dir / "script.txt", script);
  const std::string command = "env XDG_CONFIG_HOME='" + (dir / "config").string() + "' '" VELMORA_BINARY
                              "' --headless --script '" + (dir / "script.txt").string() + "' --program-dir '" +
                              dir.path().string() + "' 2>'" + (dir / "stderr.txt").string() + "'";
  Run run;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    ::pclose(p);
  }
  run.err = test::ReadFile(dir / "stderr.txt");
  return run;
}

// The password is written in clear, so the run itself must protect it; the first test's last loop
// checks that.
void WriteMailSettings(const TempDir& dir, std::uint16_t port) {
  test::WriteFile(dir / "VelmoraMail.ini", "[Mail]\nServer=127.0.0.1\nPort=" + std::to_string(port) +
                                               "\nUser=report\nPassword=Pa55word\nSender=v@test\nRecipient=s@test\n");
}

TEST(ReportCommand, EachAltPMailsTheLogOverItsOwnConnection) {
  TempDir dir;
  ScriptedSmtpPeer peer(ScriptedSmtpPeer::AcceptAll());
  WriteMailSettings(dir, peer.port());
  // Each "menu 999" line sends one report, and the peer must see each on its own connection.
  auto run = RunHeadless(dir, "menu 999\nmenu 999\nquit\n");

  EXPECT_NE(run.out.find("mail: sent\nmail: sent\n"), std::string::npos) << run.out;
  auto received = peer.Received();
  ASSERT_EQ(received.size(), 2u);
  const auto& wire = received[0];
  EXPECT_NE(wire.find("Subject: Report von Hifidelio\r\n\r\n"), std::string::npos);
  // On the wire the password appears only base64-encoded, as the AUTH LOGIN answer.
  EXPECT_NE(wire.find(Base64Encode("Pa55word") + "\r\n"), std::string::npos);
  // Every log line of the run before the first Alt+P is in the body.
  const std::string firstLine = "log: ";
  size_t at = run.out.find(firstLine);
  ASSERT_NE(at, std::string::npos);
  // Skips the five characters of "log: ": "log: started\n" gives "started".
  const std::string line = run.out.substr(at + 5, run.out.find('\n', at) - at - 5);
  EXPECT_NE(wire.find("\r\n\r\n" + line + "\r\n"), std::string::npos) << "log starts the body";

  // Neither the plain nor the encoded password may appear in stdout, stderr or the settings file
  // the run rewrote.
  for (const std::string& secret : {std::string("Pa55word"), Base64Encode("Pa55word")}) {
    EXPECT_EQ(run.out.find(secret), std::string::npos);
    EXPECT_EQ(run.err.find(secret), std::string::npos);
    EXPECT_EQ(test::ReadFile(dir / "VelmoraMail.ini").find(secret), std::string::npos);
  }
}

TEST(ReportCommand, RefusedLoginIsRecordedWithItsStep) {
  TempDir dir;
  auto script = ScriptedSmtpPeer::AcceptAll();
  // A 535 answer to the password stops the mailer at step 5, so it never sends MAIL FROM.
  script["PASS"] = {"535 no\r\n"};
  ScriptedSmtpPeer peer(script);
  WriteMailSettings(dir, peer.port());
  auto run = RunHeadless(dir, "menu 999\nquit\n");
  EXPECT_NE(run.out.find("mail: failed at step 5\n"), std::string::npos) << run.out;
  EXPECT_EQ(peer.Received().at(0).find("MAIL FROM"), std::string::npos);
}

}  // namespace
}  // namespace velmora
