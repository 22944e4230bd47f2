// Nothing the shell does may reach outside the root.
#include <gtest/gtest.h>

#include "sandbox.h"
#include "sim_test_client.h"
#include "support/temp_dir.h"

namespace velmora::sim::test {
namespace {

namespace fs = std::filesystem;
using velmora::test::ReadFile;
using velmora::test::TempDir;
using velmora::test::WriteFile;

// Resolve treats paths as root paths relative to cwd: ".." stops at / and symlinks are followed as
// if the root were /. For example, "up" from /audio/import climbs to / and then "etc/shadow"
// follows.
TEST(SimSandbox, PathsStayInsideTheRoot) {
  TempDir dir;
  fs::create_directories(dir / "audio/import");
  fs::create_symlink("/etc", dir / "audio/etclink");            // absolute: means the root's /etc
  fs::create_symlink("../../../../..", dir / "audio/import/up");  // climbs no higher than the root
  // A link that points to itself, which Resolve cannot settle.
  fs::create_symlink("loop", dir / "loop");
  Sandbox box(dir.path());
  struct Case {
    const char* path;
    const char* cwd;
    const char* resolved;
  } cases[] = {
      {"../../..", "/audio/import", "/"},
      {"/../../etc/passwd", "/", "/etc/passwd"},
      {"x/./y//z/", "/a", "/a/x/y/z"},
      {"/audio/etclink/passwd", "/", "/etc/passwd"},
      {"up/etc/shadow", "/audio/import", "/etc/shadow"},
  };
  // value_or("?") turns a path that cannot be resolved into a visible mismatch that names the
  // path.
  for (const auto& c : cases) EXPECT_EQ(box.Resolve(c.path, c.cwd).value_or("?"), c.resolved) << c.path;
  // The self-referring link resolves to no value at all instead of looping.
  EXPECT_FALSE(box.Resolve("/loop", "/").has_value());
  // Host joins the canonical host form of the root directory with the root path.
  EXPECT_EQ(box.Host("/etc/passwd"), fs::canonical(dir.path()) / "etc/passwd");
}

TEST(SimSandbox, ShellCannotTouchFilesOutside) {
  TempDir outside;
  WriteFile(outside / "secret", "outside");
  SimFixture f(FastOptions());
  // These links are made directly on the host and point outside the root.
  fs::create_symlink(outside / "secret", f.Host("/audio/import/link"));
  fs::create_symlink(outside.path(), f.Host("/audio/import/dirlink"));
  auto c = f.LoggedIn();
  ASSERT_NE(c, nullptr);

  // The links point to root paths that do not exist; nothing outside is read or changed.
  EXPECT_NE(c->Run("cat /audio/import/link").find("No such file"), std::string::npos);
  // The ".." run stops at the root, so the outside path is read as a root path where no such file
  // exists.
  EXPECT_EQ(c->Run("cat ../../../../../../" + (outside / "secret").string()).find("outside"), std::string::npos);
  c->Run("echo changed > /audio/import/link");
  c->Run("rm -r /audio/import/dirlink/secret");
  c->Run("cp /audio/import/link /audio/import/copy");
  c->Run("rm -r /audio/import/dirlink");
  c->Run("chmod 000 /audio/import/link");
  // cd above / stays at /, so this removes only the root's own tmp.
  c->Run("cd /../../..; rm -r tmp");
  EXPECT_EQ(ReadFile(outside / "secret"), "outside");
  EXPECT_TRUE(fs::exists(outside.path()));
  // The root's own files survive all of the attempts above.
  EXPECT_TRUE(fs::exists(f.Host("/VERSION")));
  // rm -r / is refused with a message instead of clearing the root.
  EXPECT_NE(c->Run("rm -r /").find("refusing"), std::string::npos);
}

TEST(SimSandbox, HostileInputDoesNotBringItDown) {
  SimFixture f(FastOptions());
  {
    auto c = f.LoggedIn();
    ASSERT_NE(c, nullptr);
    const char* lines[] = {
        "echo 'unterminated",  "if then fi",        "fi",       "for in do done",    "cat < /VERSION",
        "ls | more",           "echo $(( 1 + ))",   "a=b c=d",  "(((((",             "\\",
        "&& ||",               "2>",                ">",        "cd ~/../../..",     "find / -exec",
        "bash /proc/interrupts", "bash /audio",     "echo ${",  "[ -f",              "exit 7 8",
    };
    // Each malformed line gets up to 2000 ms; the shell must answer each one without ending the
    // session, except the final exit.
    for (const char* line : lines) c->Run(line, 2000);
    EXPECT_EQ(c->Run("echo still here"), "");  // "exit" above ended that session
    EXPECT_TRUE(c->WaitClosed());
  }
  auto c = f.LoggedIn();
  ASSERT_NE(c, nullptr);
  // Telnet garbage, a half subnegotiation, NULs, a very long line and IAC sequences.
  std::string garbage("\xFF\xFA\x18\x01\xFF\xFF\x00\x00\r\0\xFF\xF4\xFF\xFB", 15);
  // Because 7919 is odd, i*7919 mod 256 hits every byte value once in each run of 256, and the
  // sequence repeats the same way on every run.
  for (int i = 0; i < 2000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  c->Send(garbage + "\n" + std::string(200000, 'x') + "\n");
  c->Send("echo sync\n");
  // The sync echo and prompt prove that the input before them was consumed; the wait is up to 10
  // s.
  std::string answer = c->ReadUntil("sync\r\nHifidelio:~# ", 10000);
  EXPECT_EQ(answer.find("xxxxxxxx"), std::string::npos) << "an over-long line is dropped";
  EXPECT_EQ(c->Run("echo alive"), "alive\n");
  std::string nested = "bash -c '";
  for (int i = 0; i < 200; ++i) nested += "if true; then ";
  // Two hundred unclosed "if" levels must give an error that mentions bash instead of exhausting
  // the shell.
  EXPECT_NE(c->Run(nested + "'").find("bash"), std::string::npos);
  EXPECT_EQ(c->Run("echo alive"), "alive\n");
}

}  // namespace
}  // namespace velmora::sim::test
