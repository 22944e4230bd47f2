// Fault injection, power commands and the simulator's lifecycle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "sim_test_client.h"
#include "support/temp_dir.h"

namespace velmora::sim::test {
namespace {

using Clock = std::chrono::steady_clock;

// With splitBytes 5, each chunk is at most five bytes and the 5 ms delay keeps them apart; chunks
// are collected until the prompt appears, and the joined text must equal the echo, output and
// prompt unsplit.
TEST(SimFaults, SplitIntoPiecesWithDelay) {
  SimFixture f(FastOptions());
  auto c = f.LoggedIn();
  ASSERT_NE(c, nullptr);
  Faults faults;
  faults.splitBytes = 5;
  faults.delayMs = 5;
  f.sim().SetFaults(faults);
  c->Send("echo 0123456789\n");
  std::string all;
  while (all.find("~# ") == std::string::npos) {
    std::string chunk = c->Chunk();
    // An empty chunk means nothing arrived in time, which ends the test instead of looping
    // forever.
    ASSERT_FALSE(chunk.empty());
    EXPECT_LE(chunk.size(), 5u);
    all += chunk;
  }
  EXPECT_EQ(all, "echo 0123456789\r\n0123456789\r\nHifidelio:~# ");
}

TEST(SimFaults, DropAfterCommandsAndMidOutput) {
  SimOptions o = FastOptions();
  o.faults.dropAfterCommands = 4;  // the login's three lines and one more
  SimFixture f(o);
  {
    auto c = f.LoggedIn();
    ASSERT_NE(c, nullptr);
    // These four commands reach the limit, so the fifth line must get neither an echo nor an
    // answer.
    for (const char* line : {"more /VERSION", "ifconfig", "cd /audio/import/", "echo four"}) c->Run(line);
    c->Send("echo five\n");
    EXPECT_EQ(c->ReadFor(100), "") << "no echo, no answer";
    EXPECT_TRUE(c->WaitClosed());
  }
  Faults mid;
  // Setting dropAfterCommands to zero leaves only the mid-output drop in force for the second
  // session.
  mid.dropAfterCommands = 0;
  mid.dropMidOutput = true;
  f.sim().SetFaults(mid);
  auto c = f.LoggedIn();
  ASSERT_NE(c, nullptr);
  c->Send("more /proc/interrupts\n");
  std::string text = c->ReadFor(300);
  EXPECT_TRUE(c->closed());
  // Part of the output, including the OpenPIC line, arrives before the connection is dropped.
  EXPECT_NE(text.find("OpenPIC"), std::string::npos);
  EXPECT_EQ(text.find("~# "), std::string::npos) << "the prompt never comes";
}

TEST(SimFaults, RefusedPasswordAndSilenceAfterLogin) {
  SimOptions o = FastOptions();
  // With refusePassword set, even the right password fails.
  o.faults.refusePassword = true;
  SimFixture f(o);
  Client refused(f.sim().port());
  EXPECT_FALSE(refused.Login("root", "secret"));

  Faults silent;
  silent.silentAfterLogin = true;
  f.sim().SetFaults(silent);
  Client c(f.sim().port());
  // Login waits 200 ms and fails because no prompt comes, yet the session stays open and counts as
  // logged in.
  EXPECT_FALSE(c.Login("root", "secret", 200));
  c.Send("more /VERSION\n");
  EXPECT_EQ(c.ReadFor(150), "");
  EXPECT_FALSE(c.closed());
  // Only the silent session counts; the refused one does not.
  EXPECT_EQ(f.sim().LoggedIn(), 1);
}

TEST(SimFaults, PromptTextInsideTheOutput) {
  SimOptions o = FastOptions();
  // The 20 ms echo gap keeps the echo and the output in separate chunks, so each one can be
  // checked on its own.
  o.echoGapMs = 20;
  SimFixture f(o);
  auto c = f.LoggedIn();
  ASSERT_NE(c, nullptr);
  Faults faults;
  // With 0, the prompt text follows the first output line, so the first chunk holds CPU0 and a
  // false prompt but not OpenPIC; reading stops at the real prompt.
  faults.promptInOutputAfter = 0;
  f.sim().SetFaults(faults);
  c->Send("more /proc/interrupts\n");
  EXPECT_EQ(c->Chunk(), "more /proc/interrupts\r\n");
  std::string first = c->Chunk();
  EXPECT_NE(first.find("CPU0"), std::string::npos);
  EXPECT_NE(first.find("Hifidelio:~# \r\n"), std::string::npos) << "prompt text after the first output line";
  EXPECT_EQ(first.find("OpenPIC"), std::string::npos);
  std::string rest = c->ReadUntil("~# ");
  EXPECT_NE(rest.find("OpenPIC"), std::string::npos);
  // 13 is the length of "Hifidelio:~# ", so the real prompt must end the text.
  EXPECT_EQ(rest.substr(rest.size() - 13), "Hifidelio:~# ");
}

TEST(SimPower, RebootShutdownAndStandbyCloseAndRefuseForAWhile) {
  SimFixture f(FastOptions());
  int expected = 0;
  // Each of these lines closes the session, increases the reboot count by one and refuses
  // connections until the restart ends.
  for (const char* line : {"reboot", "shutdown -h 0", "bash /opt/Fidelio/bin/dacapo"}) {
    auto c = f.LoggedIn();
    ASSERT_NE(c, nullptr) << line;
    c->Run("/etc/init.d/fidelio stop");
    std::string out = c->Run(line);
    EXPECT_FALSE(out.empty()) << line;
    EXPECT_TRUE(c->WaitClosed()) << line;
    EXPECT_EQ(f.sim().Reboots(), ++expected);
    EXPECT_TRUE(f.sim().Refusing());
    // While the simulator is refusing, constructing a Client throws.
    EXPECT_THROW(Client refused(f.sim().port()), std::runtime_error);
    auto until = Clock::now() + std::chrono::seconds(5);
    while (f.sim().Refusing() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(f.sim().SoftwareRunning()) << "the software runs again after the restart";
  }
  // After all three restarts, a login succeeds again.
  EXPECT_NE(f.LoggedIn(), nullptr);
}

TEST(SimLifecycle, StopEndsConnectionsAndAFollowerPromptly) {
  SimFixture f(FastOptions());
  auto a = f.LoggedIn();
  auto b = f.LoggedIn();
  // Stays connected but never logs in, so Stop must also close a connection that is still
  // negotiating.
  Client c(f.sim().port());  // still negotiating
  ASSERT_NE(a, nullptr);
  a->Send("tail -f /tmp/Fidelio.log\n");
  // Waits until the follower is streaming, so Stop has to interrupt a tail -f that never ends by
  // itself.
  a->ReadUntil("eth0");
  auto start = Clock::now();
  f.sim().Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(a->WaitClosed());
  EXPECT_TRUE(b->WaitClosed());
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_THROW(Client after(f.sim().port()), std::runtime_error);
  // A second Stop on a simulator that is already stopped must return without error.
  f.sim().Stop();
}

TEST(SimLifecycle, ExecutableInitsARootAndServes) {
  velmora::test::TempDir dir;
  std::string root = (dir / "root").string();
  // The root is built for version 3.1.2, and VERSION spells it with two-digit parts as 3.01.02.
  std::string init = std::string(VELMORA_SIM_BINARY) + " --init-root " + root + " --version 3.1.2";
  ASSERT_EQ(std::system(init.c_str()), 0);
  EXPECT_NE(velmora::test::ReadFile(dir / "root/VERSION").find("3.01.02"), std::string::npos);
  // The search string gets an explicit length of 26 because it contains NUL bytes that would cut a
  // plain C string short.
  EXPECT_NE(velmora::test::ReadFile(dir / "root/opt/Fidelio/bin/pizarro").find(std::string("//oldyp.example.com\0\0\0\0?id", 26)),
            std::string::npos);

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout becomes the pipe, so the parent reads what the simulator prints; 127
    // signals a failed exec.
    dup2(out[1], 1);
    execl(VELMORA_SIM_BINARY, VELMORA_SIM_BINARY, "--root", root.c_str(), "--password", "pw", "--negotiation",
          "modern", nullptr);
    _exit(127);
  }
  close(out[1]);
  FILE* in = fdopen(out[0], "r");
  unsigned port = 0;
  // The simulator's first output is "port N", which gives the port it listens on.
  ASSERT_EQ(std::fscanf(in, "port %u", &port), 1);
  {
    Client c(static_cast<std::uint16_t>(port));
    // In modern negotiation, the first chunk carries the extra offers that the modern login test
    // also expects.
    EXPECT_NE(c.Chunk().find("\xFF\xFB\x25"), std::string::npos);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  fclose(in);
  // SIGTERM must lead to a normal exit with status 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace velmora::sim::test
