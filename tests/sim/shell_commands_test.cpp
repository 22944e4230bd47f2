// The appliance commands: their output and their effect on the root.
#include <gtest/gtest.h>

#include <fstream>

#include "sim_test_client.h"
#include "support/temp_dir.h"

namespace velmora::sim::test {
namespace {

namespace fs = std::filesystem;
using velmora::test::ReadFile;
using velmora::test::WriteFile;

// Each test gets a fresh simulator root and an already logged-in client; options come through the
// constructor so a derived fixture can change them.
class SimShell : public ::testing::Test {
 protected:
  // f_ is declared before c_, so the simulator exists before LoggedIn is called, because members
  // are initialised in declaration order.
  explicit SimShell(SimOptions o = FastOptions()) : f_(o), c_(f_.LoggedIn()) {}
  // LoggedIn returns null when no prompt came; asserting here stops the test before any Run
  // dereferences c_.
  void SetUp() override { ASSERT_NE(c_, nullptr); }
  std::string Run(const std::string& line) { return c_->Run(line); }
  // symlink_status makes a link count as present even when its target is missing; the appliance
  // path is mapped into the host root first.
  bool Exists(const std::string& p) { return fs::exists(fs::symlink_status(f_.Host(p))); }

  SimFixture f_;
  std::unique_ptr<Client> c_;
};

// Each row checks only that the output contains the text, so headers or extra lines do not fail
// it; for example $UNSET_NAME expands to nothing and $? after true is 0, giving "x0".
TEST_F(SimShell, OutputOfTheQueryCommands) {
  struct Case {
    const char* line;
    const char* contains;
  } cases[] = {
      {"more /proc/interrupts", "OpenPIC"},
      {"cat /VERSION", "VERSION=\"2.04.05\""},
      {"echo hello   world", "hello world\n"},
      {"echo 'a  b' \"c  d\"", "a  b c  d\n"},
      {"df", "Mounted on\n"},
      {"iwconfig", "eth1      IEEE 802.11g"},
      {"ifconfig", "lo        Link encap:Local Loopback"},
      {"frobnicate now", "bash: frobnicate: command not found\n"},
      {"more /nowhere", "more: /nowhere: No such file or directory\n"},
      {"cd /nowhere", "bash: cd: /nowhere: No such file or directory\n"},
      {"true; echo x$UNSET_NAME$?", "x0\n"},
      {"false || echo \"s=$?\"", "s=1\n"},
  };
  // Streaming the command line names the failing row in the report.
  for (const auto& c : cases) EXPECT_NE(Run(c.line).find(c.contains), std::string::npos) << c.line;
}

TEST_F(SimShell, PromptFollowsTheWorkingFolder) {
  // Send and ReadUntil are used here instead of Run because Run strips the prompt, and the prompt
  // is what this test checks.
  c_->Send("cd /audio/import/\n");
  EXPECT_NE(c_->ReadUntil("Hifidelio:/audio/import# ").find("Hifidelio:/audio/import# "), std::string::npos);
  EXPECT_EQ(Run("pwd"), "/audio/import\n");
  // cd with no argument returns home, which the prompt shows as ~.
  c_->Send("cd\n");
  EXPECT_NE(c_->ReadUntil("Hifidelio:~# ").find("Hifidelio:~# "), std::string::npos);
}

TEST_F(SimShell, CopyMoveRemoveWithGlobs) {
  // Empty output means success; the file contents are then compared on the host side.
  EXPECT_EQ(Run("cp /data/db/job.db /audio/import/job.db"), "");
  EXPECT_EQ(ReadFile(f_.Host("/audio/import/job.db")), ReadFile(f_.Host("/data/db/job.db")));
  EXPECT_EQ(Run("cp -a /etc/sysconfig/network.config /audio/import/"), "");
  EXPECT_TRUE(Exists("/audio/import/network.config"));
  EXPECT_EQ(Run("mv -f /audio/import/network.config /tmp/net"), "");
  EXPECT_FALSE(Exists("/audio/import/network.config"));
  EXPECT_TRUE(Exists("/tmp/net"));

  // Files written straight into the host folder are seen by the simulated shell, since the root is
  // that folder.
  WriteFile(f_.Host("/audio/import/libssl.so.2"), "ssl");
  WriteFile(f_.Host("/audio/import/libssl.so"), "ssl0");
  // The glob libssl* matches both files written above, and both land in /usr/lib.
  EXPECT_EQ(Run("cp -a /audio/import/libssl* /usr/lib/"), "");
  EXPECT_EQ(ReadFile(f_.Host("/usr/lib/libssl.so.2")), "ssl");
  EXPECT_TRUE(Exists("/usr/lib/libssl.so"));

  // job*.* matches job.db and job.idx; on the second run nothing matches, so the pattern stays
  // literal and appears in the error.
  EXPECT_EQ(Run("rm /data/db/job*.*"), "");
  EXPECT_FALSE(Exists("/data/db/job.db"));
  EXPECT_FALSE(Exists("/data/db/job.idx"));
  EXPECT_EQ(Run("rm /data/db/job*.*"), "rm: cannot remove '/data/db/job*.*': No such file or directory\n");

  // Without -r a folder is refused; with -r it goes with its contents.
  EXPECT_EQ(Run("rm /usr/lib/locale"), "rm: cannot remove '/usr/lib/locale': Is a directory\n");
  EXPECT_EQ(Run("rm -r /usr/lib/locale"), "");
  EXPECT_FALSE(Exists("/usr/lib/locale"));
}

TEST_F(SimShell, CopyOfFoldersNeedsArchiveOrRecursive) {
  fs::create_directories(f_.Host("/audio/import/wget/bin"));
  WriteFile(f_.Host("/audio/import/wget/bin/wget"), "elf");
  // A folder copied without -a or -r is skipped with this message.
  EXPECT_EQ(Run("cp /audio/import/wget /opt/wget"), "cp: omitting directory '/audio/import/wget'\n");
  EXPECT_EQ(Run("cp -a /audio/import/wget /opt/wget"), "");
  EXPECT_EQ(ReadFile(f_.Host("/opt/wget/bin/wget")), "elf");
  // Copying a folder into its own subfolder is refused; only the words "into itself" are checked.
  EXPECT_NE(Run("cp -a /audio/import/wget /audio/import/wget/bin").find("into itself"), std::string::npos);
}

TEST_F(SimShell, OwnerAndModeAreKeptForTests) {
  EXPECT_EQ(Run("touch /audio/import/x.sh"), "");
  EXPECT_EQ(Run("chmod 755 /audio/import/x.sh"), "");
  EXPECT_EQ(Run("chown fidelio:audio /audio/import/x.sh"), "");
  // Owner and mode are read back through the simulator, not from the host file.
  EXPECT_EQ(f_.sim().Metadata("/audio/import/x.sh"), (FileMeta{"fidelio", "audio", 0755}));
  // The ls -l row shows mode, link count, owner, group and size 0 for the empty touched file.
  EXPECT_NE(Run("ls -l /audio/import").find("-rwxr-xr-x    1 fidelio  audio           0 "), std::string::npos);

  // cp -a keeps owner and mode, cp takes the mode only, mv carries both.
  Run("cp -a /audio/import/x.sh /tmp/a.sh");
  // Plain cp gives the copy root:root but keeps mode 0755.
  Run("cp /audio/import/x.sh /tmp/b.sh");
  Run("mv /audio/import/x.sh /tmp/c.sh");
  EXPECT_EQ(f_.sim().Metadata("/tmp/a.sh"), (FileMeta{"fidelio", "audio", 0755}));
  EXPECT_EQ(f_.sim().Metadata("/tmp/b.sh"), (FileMeta{"root", "root", 0755}));
  EXPECT_EQ(f_.sim().Metadata("/tmp/c.sh"), (FileMeta{"fidelio", "audio", 0755}));
  // After mv the old path has no metadata left.
  EXPECT_FALSE(f_.sim().Metadata("/audio/import/x.sh").has_value());

  // Worked example: 0755 with u-w becomes 0555, and o= then clears the other bits, leaving 0550.
  Run("chmod u-w,o= /tmp/c.sh");
  EXPECT_EQ(f_.sim().Metadata("/tmp/c.sh")->mode, 0550u);
  // A bad mode and a user name containing ';' are both rejected with a message and no change.
  EXPECT_EQ(Run("chmod 9z /tmp/c.sh"), "chmod: invalid mode: '9z'\n");
  EXPECT_EQ(Run("chown 'bad;name' /tmp/c.sh"), "chown: invalid user: 'bad;name'\n");
}

TEST_F(SimShell, MkdirAndTouch) {
  EXPECT_EQ(Run("mkdir /audio/import/Shoutduck"), "");
  // Creating the same folder twice fails with File exists.
  EXPECT_EQ(Run("mkdir /audio/import/Shoutduck"), "mkdir: cannot create directory '/audio/import/Shoutduck': File exists\n");
  EXPECT_EQ(Run("chmod 777 /audio/import/Shoutduck"), "");
  EXPECT_EQ(f_.sim().Metadata("/audio/import/Shoutduck")->mode, 0777u);
  EXPECT_EQ(Run("touch /DEBUG"), "");
  EXPECT_TRUE(Exists("/DEBUG"));
  // touch does not create missing parent folders.
  EXPECT_NE(Run("touch /no/such/file").find("cannot touch"), std::string::npos);
}

TEST_F(SimShell, FindPrintsAndDeletesCoreFiles) {
  // Only files named core.* directly matching the pattern are printed, one per line.
  EXPECT_EQ(Run("find /var -name 'core.*' -type f -print"), "/var/core.812\n");
  // The backslash is doubled for C++, so the shell receives \; ending the -exec clause; the match
  // is printed and then removed.
  EXPECT_EQ(Run("find /bin -name 'core*' -type f -print -exec rm {} \\;"), "/bin/core\n");
  EXPECT_FALSE(Exists("/bin/core"));
  // A search with no match prints nothing rather than an error.
  EXPECT_EQ(Run("find /usb -name 'core.*' -type f -print"), "");
  EXPECT_EQ(Run("find /nowhere -name x"), "find: '/nowhere': No such file or directory\n");
}

TEST_F(SimShell, RedirectionWritesIntoTheRoot) {
  EXPECT_EQ(Run("echo one > /audio/import/out.txt; echo two >> /audio/import/out.txt"), "");
  EXPECT_EQ(ReadFile(f_.Host("/audio/import/out.txt")), "one\ntwo\n");
  // 2> sends the error text into the file, so nothing reaches the terminal.
  EXPECT_EQ(Run("cat /missing 2> /audio/import/err.txt"), "");
  EXPECT_EQ(ReadFile(f_.Host("/audio/import/err.txt")), "cat: /missing: No such file or directory\n");
  // A redirection into a missing folder fails in the shell itself, hence the bash prefix.
  EXPECT_EQ(Run("echo x > /no/dir/file"), "bash: /no/dir/file: No such file or directory\n");
}

TEST_F(SimShell, SoftwareStopStartRestart) {
  // SoftwareRunning follows each stop and start done through the init script.
  EXPECT_NE(Run("/etc/init.d/fidelio stop").find("Stopping"), std::string::npos);
  EXPECT_FALSE(f_.sim().SoftwareRunning());
  EXPECT_NE(Run("/etc/init.d/fidelio start").find("Starting"), std::string::npos);
  EXPECT_TRUE(f_.sim().SoftwareRunning());
  std::string restart = Run("/etc/init.d/fidelio restart");
  // restart must print Stopping before Starting.
  EXPECT_LT(restart.find("Stopping"), restart.find("Starting"));
  EXPECT_TRUE(f_.sim().SoftwareRunning());
  // An unknown action prints the usage text.
  EXPECT_NE(Run("/etc/init.d/fidelio bogus").find("Usage"), std::string::npos);
}

TEST_F(SimShell, TailFollowsTheGrowingLogUntilCtrlC) {
  Run("touch /DEBUG");
  c_->Send("tail -f /tmp/Fidelio.log\n");
  // The startup line is read first, then a tick, so the follow is seen after the log began.
  std::string text = c_->ReadUntil("Fidelio server started");
  text += c_->ReadUntil("tick");  // the log grows while /DEBUG exists and the software runs
  EXPECT_NE(text.find("tick"), std::string::npos);
  // Ctrl-C ends tail; the shell echoes ^C, CR LF and then a fresh prompt.
  c_->Send("\x03");
  EXPECT_NE(c_->ReadUntil("Hifidelio:~# ").find("^C\r\nHifidelio:~# "), std::string::npos);
  // A normal command afterwards shows the shell left follow mode.
  EXPECT_EQ(Run("echo back"), "back\n");

  // With /DEBUG and the log removed, the 60 ms wait spans three 20 ms log intervals of
  // FastOptions, and the log must not come back.
  Run("rm /DEBUG");
  Run("rm /tmp/Fidelio.log");
  c_->ReadFor(60);
  EXPECT_FALSE(Exists("/tmp/Fidelio.log")) << "no log without /DEBUG";
}

TEST_F(SimShell, CtrlCAtThePromptDropsTheTypedText) {
  // Ctrl-C arrives before any newline, so the typed line is dropped instead of run; the next
  // command returns only its own output.
  c_->Send("echo never\x03");
  EXPECT_NE(c_->ReadUntil("# ").find("^C"), std::string::npos);
  EXPECT_EQ(Run("echo after"), "after\n");
}

// Same fixture with wlan turned off, passed through SimShell's constructor since gtest builds
// fixtures with no arguments.
class SimShellNoWlan : public SimShell {
 protected:
  static SimOptions Options() {
    SimOptions o = FastOptions();
    o.wlan = false;
    return o;
  }
  SimShellNoWlan() : SimShell(Options()) {}
};

TEST_F(SimShellNoWlan, NoEth1Anywhere) {
  // Without wlan, eth1 is absent from both commands while ifconfig still lists an interface with
  // this fixed HWaddr.
  EXPECT_EQ(Run("ifconfig").find("eth1"), std::string::npos);
  EXPECT_EQ(Run("iwconfig").find("eth1"), std::string::npos);
  EXPECT_NE(Run("ifconfig").find("HWaddr 00:11:22:33:44:55"), std::string::npos);
}

}  // namespace
}  // namespace velmora::sim::test
