// The share folders of the Hifidelio menu open as smb:// links.
#include <gtest/gtest.h>

#include "simulator.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

TEST(Dispatch, ShareFoldersOpenAsSmbLinksOfTheDeviceAddress) {
  TempDir dir;
  std::filesystem::create_directories(dir / "root");
  sim::InitRoot(dir / "root");
  // A simulated appliance with password pw listens on a port passed to the program with
  // --telnet-port; the three share menu items run between connecting and disconnecting.
  sim::Simulator appliance({.root = dir / "root", .password = "pw"});
  WriteFile(dir / "Velmora.ini", "[Startwerte]\r\nIP Adresse = 127.0.0.1\r\nUser = root\r\nPasswort = pw\r\n"
                                 "Sprache = English\r\n");
  auto run = RunHeadless(dir.path(),
                         "click 6\nwait-log Login successful.\nmenu 191\nmenu 192\nmenu 193\nclick 6\n",
                         {"--telnet-port", std::to_string(appliance.port()), "--local-addresses", "127.0.0.1"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  // Share names go into the link as given, with a space percent-encoded and a trailing slash
  // added.
  std::vector<std::string> expected = {"open: smb://127.0.0.1/import/", "open: smb://127.0.0.1/record/",
                                       "open: smb://127.0.0.1/hifidelio%20music/"};
  EXPECT_EQ(run.Records("open: "), expected);
}

}  // namespace
}  // namespace velmora::test
