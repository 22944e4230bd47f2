// The program itself, headless with a script, against the simulator whose
// import folder is its share.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/echo_probe.h"
#include "simulator.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HeadlessOperations, GenreListJobDatabaseAndNetworkSettings) {
  // The test is skipped where the echo probe gets no answer, since connecting sends an ICMP echo
  // first.
  if (!MakeLinuxEchoProber()->Echo(0x0100007F, "x", 1000).answered)
    GTEST_SKIP() << "the connect pings 127.0.0.1 and needs an ICMP socket";
  TempDir dir;
  std::filesystem::create_directories(dir / "root");
  std::filesystem::create_directories(dir / "program");
  sim::InitRoot(dir / "root");
  sim::Simulator sim({.root = dir / "root"});
  const auto saved = dir / "saved";
  // Each wait-log line pauses the script until that text shows up in the log, for at most the
  // given milliseconds, so each menu starts only after the step before it has finished.
  const auto run = RunHeadless(dir / "program",
                               "type 14 127.0.0.1\n"
                               "type 24 " + sim.user() + "\n"
                               "type 26 " + sim.password() + "\n"
                               "click 6\n"
                               "wait-log Login successful. 10000\n"
                               "menu 304\n"
                               "menu 311\n"
                               "wait-log The file Job.db will be deleted. 10000\n"
                               "dump list 47\n"
                               "dump text 43\n"
                               "answer-file " + saved.string() + "\n"
                               "menu 231\n"
                               "wait-log The networksettings have been saved. 10000\n"
                               "quit\n",
                               {"--telnet-port", std::to_string(sim.port()), "--share-dir",
                                (dir / "root/audio/import").string(), "--local-addresses", "127.0.0.1"});
  const std::string& out = run.out;
  // Genre list rows come out with the name and keywords separated by a tab and every & written as
  // &amp;.
  EXPECT_TRUE(Has(out, "list 47: Abacus\t&amp;search=abacus")) << out;
  EXPECT_TRUE(Has(out, "list 47: Rock &amp; Roll\trock&amp;genre=rock"));
  EXPECT_FALSE(Has(out, "Polka"));
  EXPECT_TRUE(Has(out, "data/music/Miles Davis/Kind of Blue/01 So What.mp3"));
  EXPECT_TRUE(Has(out, "Number of songs in the Job.db = 4"));
  // The saved network settings must equal the appliance's config file byte for byte.
  EXPECT_EQ(ReadFile(dir / "saved.config"), ReadFile(dir / "root/etc/sysconfig/network.config"));
  // The share's copy of job.db is gone once the analysis has finished.
  EXPECT_FALSE(std::filesystem::exists(dir / "root/audio/import/job.db"));
}

}  // namespace
}  // namespace velmora::test
