// bash FILE: the plain bash subset of the appliance scripts.
#include <gtest/gtest.h>

#include "sim_test_client.h"
#include "support/temp_dir.h"

namespace velmora::sim::test {
namespace {

namespace fs = std::filesystem;
using velmora::test::ReadFile;
using velmora::test::WriteFile;

// Each test gets its own simulator and one logged-in client; f_ is declared before c_, so it
// exists when c_ logs in.
class SimScript : public ::testing::Test {
 protected:
  SimScript() : f_(FastOptions()), c_(f_.LoggedIn()) {}
  // A failed login stops the test in SetUp, before any use of c_.
  void SetUp() override { ASSERT_NE(c_, nullptr); }
  // Writes the script into the root at /audio/import/t.sh and then runs the given command line,
  // returning what the terminal shows.
  std::string RunScript(const std::string& text, const std::string& line = "bash /audio/import/t.sh") {
    WriteFile(f_.Host("/audio/import/t.sh"), text);
    return c_->Run(line);
  }
  SimFixture f_;
  std::unique_ptr<Client> c_;
};

TEST_F(SimScript, InstallerStepsWithTestsChainsAndRedirection) {
  const std::string script =
      "#!/bin/bash\n"
      "# installer step\n"
      "cd /audio/import\n"
      "echo \"<<<<< 2 Steps bis zum Ziel >>>>>\"\n"
      "echo Ist gzip vorhanden ?\n"
      "if [ -f /bin/gzip ]\n"
      "then\n"
      "  echo gzip ist schon installiert.\n"
      "else\n"
      "  echo gzip wird installiert\n"
      "  cp /audio/import/gzip /bin/ && chmod 755 /bin/gzip && chown root:root /bin/gzip && echo \"gzip ist nun installiert.\"\n"
      "fi\n"
      "if [ -d /audio/import/wget ]; then echo wget da; else echo wget fehlt; fi\n"
      "cp /audio/import/nothing /bin/ && echo nie\n"
      "rm /audio/import/gzip ; echo aufgeraeumt\n";
  WriteFile(f_.Host("/audio/import/gzip"), "busybox");
  // stdout goes to Result.txt, so the terminal shows only error output.
  std::string terminal = RunScript(script, "bash /audio/import/t.sh > /audio/import/Result.txt");
  EXPECT_EQ(ReadFile(f_.Host("/audio/import/Result.txt")),
            "<<<<< 2 Steps bis zum Ziel >>>>>\nIst gzip vorhanden ?\ngzip wird installiert\n"
            "gzip ist nun installiert.\nwget fehlt\naufgeraeumt\n");
  // The failed cp ends its && chain, so "nie" is never printed.
  EXPECT_EQ(terminal, "cp: cannot stat '/audio/import/nothing': No such file or directory\n")
      << "error output goes to the terminal";
  // The copy, chmod 755 and chown root:root must all appear in the metadata the simulator keeps
  // for /bin/gzip.
  EXPECT_EQ(f_.sim().Metadata("/bin/gzip"), (FileMeta{"root", "root", 0755}));
  EXPECT_FALSE(fs::exists(f_.Host("/audio/import/gzip")));

  // A second run finds gzip installed.
  EXPECT_EQ(RunScript(script, "bash /audio/import/t.sh > /audio/import/Result.txt"),
            "cp: cannot stat '/audio/import/nothing': No such file or directory\n"
            "rm: cannot remove '/audio/import/gzip': No such file or directory\n");
  EXPECT_NE(ReadFile(f_.Host("/audio/import/Result.txt")).find("gzip ist schon installiert."), std::string::npos);
}

TEST_F(SimScript, CoreDumpScriptListsAndDeletes) {
  std::string script;
  // Each entry pairs a directory with a find pattern; the bin pattern has no dot, so it also
  // matches a plain "core".
  const char* dirs[][2] = {{"var", "core.*"}, {"opt", "core.*"}, {"bin", "core*"}};
  int n = 1;
  for (auto& d : dirs) {
    script += "echo " + std::to_string(n++) + " " + d[0] + "\n";
    script += std::string("find /") + d[0] + " -name '" + d[1] + "' -type f -print -exec rm {} \\;\n";
  }
  // Trailing blank lines must produce no output.
  script += "\n\n\n";
  // The first run lists and deletes the core files already in the root; the second finds none, so
  // only the echo lines remain.
  EXPECT_EQ(RunScript(script), "1 var\n/var/core.812\n2 opt\n/opt/Fidelio/core.1207\n3 bin\n/bin/core\n");
  EXPECT_EQ(RunScript(script), "1 var\n2 opt\n3 bin\n");
}

TEST_F(SimScript, LoopsVariablesExitAndStderrRedirect) {
  // Only USB1 has a music directory, so the loop reports it on that partition alone.
  fs::create_directories(f_.Host("/usb/mnt/USB1/music"));
  std::string out = RunScript(
      "for P in USB USB1 USB2; do\n"
      "  if [ -d /usb/mnt/$P/music ]; then echo \"Die Musik liegt auf Partition $P\"\n"
      "  else echo Die Musik liegt nicht auf Partition $P; fi\n"
      "done\n"
      "rm /nothing 2> /tmp/err.txt || echo status $?\n"
      "X=fertig\n"
      "echo $X $1 ${2}\n"
      "exit 3\n"
      "echo nie\n",
      "bash /audio/import/t.sh eins zwei");
  EXPECT_EQ(out,
            "Die Musik liegt nicht auf Partition USB\nDie Musik liegt auf Partition USB1\n"
            "Die Musik liegt nicht auf Partition USB2\nstatus 1\nfertig eins zwei\n");
  // "2>" sends rm's error to the file, and "||" then prints the failure status 1.
  EXPECT_NE(ReadFile(f_.Host("/tmp/err.txt")).find("cannot remove"), std::string::npos);
  // exit 3 ends the script before "echo nie", and its status becomes the login shell's $?.
  EXPECT_EQ(c_->Run("echo $?"), "3\n");
}

TEST_F(SimScript, ScriptRunsInItsOwnShell) {
  // cd inside the script leaves the login shell's directory unchanged.
  EXPECT_EQ(RunScript("cd /tmp\npwd\n"), "/tmp\n");
  EXPECT_EQ(c_->Run("pwd"), "/root\n");
  EXPECT_EQ(c_->Run("bash /audio/import/none.sh"), "bash: /audio/import/none.sh: No such file or directory\n");
  // An unterminated quote ends with an "unexpected EOF" error.
  EXPECT_NE(RunScript("echo 'open\n").find("unexpected EOF"), std::string::npos);
  // A script that runs itself is stopped with a "nested too deeply" error.
  EXPECT_NE(RunScript("bash /audio/import/t.sh\n").find("nested too deeply"), std::string::npos);
  EXPECT_EQ(c_->Run("bash /opt/Fidelio/bin/pizarro"), "bash: /opt/Fidelio/bin/pizarro: cannot execute binary file\n");
}

}  // namespace
}  // namespace velmora::sim::test
