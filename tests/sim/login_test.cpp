// Negotiation, login and prompt bytes as the program sees them, chunk by chunk.
#include <gtest/gtest.h>

#include <fstream>

#include "sim_test_client.h"

namespace velmora::sim::test {
namespace {

using namespace std::string_literals;

// The program's reading of the version: two characters at p, p+2 and p+6
// (p nine after "VERSION"), each read as leading decimal digits.
std::string ReadVersion(const std::string& chunk) {
  // p lands nine characters after the start of "VERSION", which skips VERSION=" to the first
  // digit; without "VERSION", p is 0.
  std::size_t v = chunk.find("VERSION");
  std::size_t p = v == std::string::npos ? 0 : v + 9;
  // Reads at most two digits from i and stops at a non-digit or at the end; with no digit the
  // value is 0.
  auto n = [&](std::size_t i) {
    int value = 0;
    for (std::size_t k = i; k < i + 2 && k < chunk.size() && isdigit(static_cast<unsigned char>(chunk[k])); ++k) {
      value = value * 10 + (chunk[k] - '0');
    }
    return std::to_string(value);
  };
  // For VERSION="2.04.05": p reads "2", p+2 reads "04" as 4 and p+6 reads "5", which gives 2.4.5.
  return n(p) + "." + n(p + 2) + "." + n(p + 6);
}

TEST(SimLogin, ClassicLoginGivesTheProgramExactlyWhatItMatches) {
  SimOptions o = FastOptions();
  // The echo gap puts the echo and the command output in separate chunks.
  o.echoGapMs = 20;
  o.version = "2.4.5";
  o.lanMac = "90:11:22:33:44:55";
  o.wlanMac = "00:AA:BB:CC:DD:EE";
  SimFixture f(o);
  Client c(f.sim().port());

  EXPECT_EQ(c.Chunk(), kClassicRound1);
  // An empty Chunk(150) shows that the simulator waits for the replies before it sends the next
  // round.
  EXPECT_EQ(c.Chunk(150), "") << "nothing more before the answers";
  c.Send(kReply1);
  EXPECT_EQ(c.Chunk(), kClassicRound2);
  EXPECT_EQ(c.Chunk(150), "");
  c.Send(kReply2);  // WILL STATUS stays unanswered, as the program does
  EXPECT_EQ(c.Chunk(), "Hifidelio login: ");
  c.Send("root\n");
  EXPECT_EQ(c.ReadUntil("Password:"), "root\r\nPassword: ");
  // The password is not echoed, because the next chunk is the prompt alone.
  c.Send("secret\n");
  // The first prompt alone: the program derives the marker "Hifidelio:" from it.
  EXPECT_EQ(c.Chunk(), "Hifidelio:~# ");

  c.Send("more /VERSION\n");
  EXPECT_EQ(c.Chunk(), "more /VERSION\r\n");
  std::string version = c.Chunk();
  // The version comes back as two-digit fields, and ReadVersion turns them back into 2.4.5.
  EXPECT_EQ(version, "VERSION=\"2.04.05\"\r\nHifidelio:~# ");
  EXPECT_EQ(ReadVersion(version), "2.4.5");

  c.Send("ifconfig\n");
  EXPECT_EQ(c.Chunk(), "ifconfig\r\n");
  std::string interfaces = c.Chunk();
  std::size_t h = interfaces.find("HWaddr");
  std::size_t e = interfaces.find("eth1");
  ASSERT_NE(h, std::string::npos);
  ASSERT_NE(e, std::string::npos);
  // Each address is 17 characters and must sit at the fixed offsets of 7 past the first "HWaddr"
  // and 38 past "eth1".
  EXPECT_EQ(interfaces.substr(h + 7, 17), "90:11:22:33:44:55");
  EXPECT_EQ(interfaces.substr(e + 38, 17), "00:AA:BB:CC:DD:EE");
  c.ReadUntil("Hifidelio:~# ");

  c.Send("cd /audio/import/\n");
  EXPECT_EQ(c.Chunk(), "cd /audio/import/\r\n");
  // After cd, the prompt shows the new working directory.
  EXPECT_EQ(c.Chunk(), "Hifidelio:/audio/import# ");
  EXPECT_EQ(f.sim().LoggedIn(), 1);
}

TEST(SimLogin, ModernModeWaitsForEveryAnswerAndSendsCrNul) {
  SimOptions o = FastOptions();
  o.negotiation = Negotiation::Modern;
  SimFixture f(o);
  Client c(f.sim().port());

  // Modern mode adds three more offers to the first round, and nothing more follows until each one
  // is answered.
  EXPECT_EQ(c.Chunk(), std::string(kClassicRound1) + "\xFF\xFB\x25\xFF\xFB\x26\xFF\xFD\x24");
  c.Send(kReply1);
  EXPECT_EQ(c.Chunk(150), "") << "WILL 25, WILL 26 and DO 24 are still open";
  c.Send("\xFF\xFE\x25\xFF\xFE\x26\xFF\xFC\x24");
  EXPECT_EQ(c.Chunk(), kClassicRound2);
  c.Send(kReply2);
  EXPECT_EQ(c.Chunk(150), "") << "WILL STATUS is still open";
  c.Send("\xFF\xFE\x05");
  // Even after STATUS is answered, two more requests come, and they need answers before the login
  // prompt appears.
  EXPECT_EQ(c.Chunk(), "\xFF\xFD\x06\xFF\xFD\x00"s);
  c.Send("\xFF\xFC\x06\xFF\xFC\x00"s);
  std::string login = c.ReadUntil("login: ");
  EXPECT_NE(login.find("\r\0Hifidelio login: "s), std::string::npos) << "a bare CR goes out as CR NUL";
  c.Send("root\n");
  c.ReadUntil("Password:");
  c.Send("secret\n");
  std::string first = c.ReadUntil("~# ");
  EXPECT_NE(first.find("\r\n"), std::string::npos) << "a banner comes with the first prompt";
  EXPECT_EQ(first.substr(first.rfind('\n') + 1), "Hifidelio:~# ");

  // f.Host maps a root path to its host file, so the test file can be placed without using the
  // shell.
  std::filesystem::create_directories(f.Host("/audio/import"));
  std::ofstream(f.Host("/audio/import/crlf.txt"), std::ios::binary) << "a\rb\r\n";
  c.Send("cat /audio/import/crlf.txt\n");
  // The file bytes "a\rb\r\n" must come back as "a\r\0b\r\r\n".
  EXPECT_NE(c.ReadUntil("# ").find("a\r\0b\r\r\n"s), std::string::npos);
}

TEST(SimLogin, ClientThatNeverAnswersGetsNoPrompt) {
  SimFixture f(FastOptions());
  Client c(f.sim().port());
  EXPECT_EQ(c.Chunk(), kClassicRound1);
  // A client that never answers the first round gets nothing within 300 ms, but the connection
  // stays open.
  EXPECT_EQ(c.ReadFor(300), "");
  EXPECT_FALSE(c.closed());
}

TEST(SimLogin, WrongPasswordAsksAgainAndClosesAfterThreeTries) {
  SimFixture f(FastOptions());
  Client c(f.sim().port());
  c.ReadUntil(kClassicRound1);
  c.Send(kReply1);
  c.ReadUntil(kClassicRound2);
  c.Send(kReply2);
  c.ReadUntil("login:");
  // The first two wrong tries return to "login: "; the third ends at "Login incorrect", and then
  // the server closes.
  for (int attempt = 0; attempt < 3; ++attempt) {
    c.Send("root\n");
    c.ReadUntil("Password:");
    c.Send("wrong\n");
    std::string reply = c.ReadUntil(attempt < 2 ? "login: " : "Login incorrect");
    EXPECT_NE(reply.find("Login incorrect"), std::string::npos);
  }
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_EQ(f.sim().LoggedIn(), 0);
}

TEST(SimLogin, RightPasswordAndUserNameFromOptions) {
  SimOptions o = FastOptions();
  o.hostName = "Kitchen";
  o.user = "service";
  o.password = "pa ss";
  SimFixture f(o);
  Client wrongUser(f.sim().port());
  // With the user set to "service", root is refused even with the right password; a password
  // containing a space works.
  EXPECT_FALSE(wrongUser.Login("root", "pa ss"));
  Client c(f.sim().port());
  ASSERT_TRUE(c.Login("service", "pa ss"));
  // The home directory follows the user name given in the options.
  EXPECT_EQ(c.Run("pwd"), "/home/service\n");
  c.Send("cd /tmp\n");
  // The host name from the options replaces Hifidelio in the prompt.
  EXPECT_NE(c.ReadUntil("Kitchen:/tmp# ").find("Kitchen:/tmp# "), std::string::npos);
}

TEST(SimLogin, RandomPasswordWhenNoneIsGiven) {
  SimOptions o = FastOptions();
  o.password.clear();
  SimFixture f(o);
  // With an empty password, the simulator picks a random one of at least 12 characters, and
  // password() returns it.
  EXPECT_GE(f.sim().password().size(), 12u);
  Client c(f.sim().port());
  EXPECT_TRUE(c.Login("root", f.sim().password()));
}

}  // namespace
}  // namespace velmora::sim::test
