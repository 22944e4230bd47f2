// The event loop's tables, change tracking, the exit question and the menus.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

// Takes the first record that starts with "menu <item> " and returns its last space-separated
// word, so a dump without that item gives "missing".
std::string MenuState(const ProgramRun& run, int item) {
  for (auto& r : run.Records("menu " + std::to_string(item) + " "))
    return r.substr(r.rfind(' ') + 1);
  return "missing";
}

TEST(Dispatch, ExitAsksOnlyAfterAFieldChangeEvenWhenChangedBack) {
  struct Case {
    const char* script;
    size_t questions;
  };
  const Case cases[] = {
      {"quit\n", 0},
      {"type 26 x\ntype 26 hifidelio\nquit\n", 1},           // changed and back: still asks
      {"type 24 admin\nmenu 102\nquit\n", 1},                // saving does not clear the flag
      {"type 14 192.168.001.001\nquit\n", 1},                // padded stored form differs from the field
  };
  for (const auto& c : cases) {
    TempDir dir;
    // A first run creates the settings file, so in the second run the only cause for a yes/no
    // question is the script's own field change.
    ASSERT_EQ(RunHeadless(dir.path(), "quit\n").exitCode, 0);
    auto run = RunHeadless(dir.path(), c.script);
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run.Records("requester: yesno \"Frage\"").size(), c.questions) << run.out;
  }
}

TEST(Dispatch, ExitQuestionAnsweredYesWritesAndNoWritesNothing) {
  TempDir dir;
  ASSERT_EQ(RunHeadless(dir.path(), "quit\n").exitCode, 0);
  // The freshly created file is kept so that answering no can be shown to leave it byte for byte
  // unchanged.
  const std::string before = ReadFile(dir / "Velmora.ini");
  RunHeadless(dir.path(), "type 24 admin\nanswer no\nquit\n");
  EXPECT_EQ(ReadFile(dir / "Velmora.ini"), before);
  RunHeadless(dir.path(), "type 24 admin\nanswer yes\nquit\n");
  // Answering yes writes the changed user field, with a CRLF line end.
  EXPECT_NE(ReadFile(dir / "Velmora.ini").find("User = admin\r\n"), std::string::npos);
}

TEST(Dispatch, MenusAreGreyedByTheSessionStateInBothLanguages) {
  TempDir dir;
  // Both dumps are taken without a session, so items that need one stay disabled; the two language
  // switches leave item 501 shown once in each language, and menu 201 is logged as ignored.
  auto run = RunHeadless(dir.path(), "dump menu\nmenu 501\nmenu 501\ndump menu\nmenu 201\n");
  for (int item : {191, 201, 215, 221, 304, 361}) EXPECT_EQ(MenuState(run, item), "disabled") << item;
  for (int item : {101, 104, 401, 402, 501, 504}) EXPECT_EQ(MenuState(run, item), "enabled") << item;
  EXPECT_EQ(run.Records("menu 501 \"Deutsch\"").size(), 1u);
  EXPECT_EQ(run.Records("menu 501 \"English\"").size(), 1u);
  EXPECT_EQ(run.Records("ignored: menu 201").size(), 1u);
}

TEST(Dispatch, InfoPanelShowsAddressesAsTheFieldHoldsThem) {
  TempDir dir;
  WriteFile(dir / "Velmora.ini", "[Startwerte]\r\nIP Adresse = 192.168.001.001\r\n");
  auto run = RunHeadless(dir.path(), "dump text 14\ndump text 9\ndump text 10\n",
                         {"--local-addresses", "10.9.8.7"});
  // The zero-padded stored form is shown without leading zeros, the local address comes from the
  // command-line option, and text 10, which this run gives no value, shows four zero parts.
  EXPECT_EQ(run.Records("text 14: "), std::vector<std::string>{"text 14: 192.168.1.1"});
  EXPECT_EQ(run.Records("text 9: "), std::vector<std::string>{"text 9: 10.9.8.7"});
  EXPECT_EQ(run.Records("text 10: "), std::vector<std::string>{"text 10: 0.0.0.0"});
}

TEST(ScriptDriver, BadLinesAndTimeOutsEndWithExitCodeOne) {
  TempDir dir;
  auto bad = RunHeadless(dir.path(), "frobnicate 3\n");
  // Exit code 1 covers an unknown script command, reported with its line, and a wait-log whose
  // text never appears; an unknown command-line option gives 2.
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("line 1"), std::string::npos);
  auto timeout = RunHeadless(dir.path(), "wait-log never-written 50\n");
  EXPECT_EQ(timeout.exitCode, 1);
  auto options = RunCommand({VELMORA_BINARY, "--no-such-option"});
  EXPECT_EQ(options.exitCode, 2);
}

TEST(ScriptDriver, ClosingWindowsAndIgnoredGadgets) {
  TempDir dir;
  auto run = RunHeadless(dir.path(), "click 77\nclose 2\nclose 3\n");
  // A click on an unknown gadget is recorded as ignored, and closing windows 2 and 3 does not stop
  // the run from ending with 0.
  EXPECT_EQ(run.Records("ignored: click 77").size(), 1u);
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace velmora::test
