// Core dump search (341) and deletion (344), the program against the
// appliance simulator over real telnet on 127.0.0.1, with the simulator's
// import folder as the share.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/echo_probe.h"
#include "share/payloads.h"
#include "simulator.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

class CoreDumps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test is skipped when an echo to the loopback address gets no answer, because logging in
    // sends one first.
    if (!MakeLinuxEchoProber()->Echo(0x0100007F, "x", 1000).answered)
      GTEST_SKIP() << "connecting pings 127.0.0.1 and needs an ICMP socket";
    std::filesystem::create_directories(root_ / "appliance");
    std::filesystem::create_directories(root_ / "program");
    // The tests count on the initialised tree holding /var/core.812, /opt/Fidelio/core.1207 and
    // /bin/core.
    sim::InitRoot(root_ / "appliance");
    sim_ = std::make_unique<sim::Simulator>(sim::SimOptions{.root = root_ / "appliance"});
  }

  // Connects, runs the menu item and waits for its closing message; prefix
  // runs before the program (e.g. a file-size limit).
  ProgramRun Run(int menu, const std::string& prefix = "") {
    // Gadgets 14, 24 and 26 get the host, user and password, and click 6 logs in. Both menu items
    // log "core.sh is deleted", so one wait line serves either test. The final dump captures text
    // 43's lines.
    const std::string script = "type 14 127.0.0.1\ntype 24 " + sim_->user() + "\ntype 26 " + sim_->password() +
                               "\nclick 6\nwait-log Login successful. 10000\nmenu " + std::to_string(menu) +
                               "\nwait-log The file core.sh is deleted. 20000\ndump text 43\nquit\n";
    WriteFile(root_ / "script.txt", script);
    const auto program = root_ / "program";
    // prefix runs in the same shell before exec, so a limit such as ulimit applies to the program.
    // exec also makes the program's exit code the command's.
    std::string command = prefix + " exec '" VELMORA_BINARY "' --headless --script '" +
                          (root_ / "script.txt").string() + "' --program-dir '" + program.string() +
                          "' --local-addresses 127.0.0.1 --telnet-port " + std::to_string(sim_->port()) +
                          " --share-dir '" + sim_->HostPath("/audio/import").string() + "'";
    // Both XDG folders point into the temporary program folder, so no settings or data are read
    // from the user's own folders.
    return RunCommand({"sh", "-c", command},
                      {"XDG_CONFIG_HOME=" + program.string(), "XDG_DATA_HOME=" + program.string()});
  }

  bool Exists(const char* appliancePath) { return std::filesystem::exists(sim_->HostPath(appliancePath)); }

  TempDir root_;
  std::unique_ptr<sim::Simulator> sim_;
};

std::vector<std::string> Log(const ProgramRun& run) {
  std::vector<std::string> out;
  // substr(5) drops the five characters of "log: ".
  for (auto& r : run.Records("log: ")) out.push_back(r.substr(5));
  return out;
}

// The search lists every folder step and every core file it meets, in order, and deletes nothing.
// core.sh is cleaned off the share and out of the program folder, and the five log lines appear in
// sequence.
TEST_F(CoreDumps, SearchListsEveryStepAndDeletesNothing) {
  auto run = Run(341);
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const std::string shown = run.out;
  size_t at = 0;
  for (const char* step : {"text 43: 1 var", "text 43: /var/core.812", "text 43: 8 opt",
                           "text 43: /opt/Fidelio/core.1207", "text 43: 16 bin", "text 43: /bin/core"}) {
    // Each search starts where the last match was found, so the steps must appear in this order
    // and not merely somewhere in the output.
    at = shown.find(step, at);
    ASSERT_NE(at, std::string::npos) << step << "\n" << shown;
  }
  for (int n = 1; n <= 16; ++n)
    EXPECT_NE(shown.find("text 43: " + std::to_string(n) + " "), std::string::npos) << n;
  EXPECT_TRUE(Exists("/var/core.812"));
  EXPECT_TRUE(Exists("/bin/core"));
  EXPECT_FALSE(Exists("/audio/import/core.sh"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "program" / "core.sh"));
  auto log = Log(run);
  auto first = std::find(log.begin(), log.end(), "The core.sh file will copied to the Hifidelio.");
  ASSERT_NE(first, log.end());
  EXPECT_EQ(std::vector<std::string>(first, first + 5),
            (std::vector<std::string>{"The core.sh file will copied to the Hifidelio.", "The file core.sh will be executed.",
                                      "The file core.sh has finished.", "The file core.sh will be deleted.",
                                      "The file core.sh is deleted."}));
  EXPECT_TRUE(run.Records("requester: message").empty()) << run.out;
}

TEST_F(CoreDumps, DeletionListsAndRemovesTheCoreFilesOnly) {
  // The etc step matches "core*" names only, so "not-a-core" must survive the deletion.
  WriteFile(sim_->HostPath("/etc/not-a-core"), "keep");
  auto run = Run(344);
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("text 43: /var/core.812"), std::string::npos) << run.out;
  EXPECT_FALSE(Exists("/var/core.812"));
  EXPECT_FALSE(Exists("/opt/Fidelio/core.1207"));
  EXPECT_FALSE(Exists("/bin/core"));
  EXPECT_TRUE(Exists("/etc/not-a-core"));
  // corekill.sh must not be left on the share after it has run.
  EXPECT_FALSE(Exists("/audio/import/corekill.sh"));
}

// corekill.sh (1,078 bytes) does not fit under a 1 KiB file-size limit: the
// staging fails with error 007, and a foreign corekill.sh waiting on the
// share is not run; the clean-up line still removes it.
TEST_F(CoreDumps, AFailedStagingRunsNoScriptFromTheShare) {
  // The payload must exceed 1024 bytes, or the 1 KiB limit would not make the staging fail.
  ASSERT_GT(FindPayload("corekill.sh")->bytes.size(), 1024u);
  WriteFile(sim_->HostPath("/audio/import/corekill.sh"), "rm -rf /opt\n");
  // "ulimit -f 1" caps the size of files the program can write, so staging corekill.sh to the
  // share fails.
  auto run = Run(344, "ulimit -f 1;");
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(run.Records("requester: message \"Error\" \"Could not Creat the file\"").size(), 1u) << run.out;
  EXPECT_TRUE(Exists("/opt/Fidelio/core.1207"));
  EXPECT_TRUE(Exists("/var/core.812"));
  // The share file was never run, since both core files remain, but the clean-up still deleted it.
  EXPECT_FALSE(Exists("/audio/import/corekill.sh"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "program" / "corekill.sh"));
  // The core.sh search still ran to its end, which is also what the script waits for.
  EXPECT_NE(run.out.find("log: The file core.sh is deleted."), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
