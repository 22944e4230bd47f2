// The Help menu's about window and manual, through the headless program.
#include <gtest/gtest.h>

#include "build_config.h"
#include "share/payloads.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

// The script opens menu 504, dumps window 49 and text 54, clicks both links, closes the window and
// dumps it again. The title record appears once, so the second dump, after the close, no longer
// shows it.
TEST(AboutWindow, ShowsLogoLinksAndTheElevenLines) {
  TempDir dir;
  auto run = RunHeadless(dir.path(), "menu 504\ndump window 49\ndump text 54\nclick 52\nclick 53\nclose 49\n"
                                     "dump window 49\nquit\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Records("window 49 \"Information\"").size(), 1u);
  EXPECT_EQ(run.Records("gadget 51 image \"\" enabled visible image 50").size(), 1u);
  EXPECT_EQ(run.Records("gadget 52 link \"" + std::string(build::kAuthorMail) + "\"").size(), 1u);
  EXPECT_EQ(run.Records("gadget 53 link \"" + std::string(build::kAuthorWeb) + "\"").size(), 1u);
  const std::vector<std::string> lines = {
      "Velmora  V3.25", " ", std::string("Erstellt von ") + build::kAuthorName, "zur leichteren Bedienung",
      "und Konfiguration des Hifidelio", " ",
      "Wenn ihnen das Programm gefällt können sie mir eine Spende zukommen lassen.",
      "If you like the program, you can send me a donation.", "Spenden / Donate", build::kDonationLine,
      "Danke / Thank you"};
  std::vector<std::string> expected;
  // All eleven lines must appear in this order, blank spacer lines included.
  for (const auto& l : lines) expected.push_back("text 54: " + l);
  EXPECT_EQ(run.Records("text 54: "), expected);
  // The mail link opens with a mailto: prefix, and the web link opens as it stands.
  EXPECT_EQ(run.Records("open: "), (std::vector<std::string>{"open: mailto:" + std::string(build::kAuthorMail),
                                                             "open: " + std::string(build::kAuthorWeb)}));
  EXPECT_EQ(run.Records("window 49 closed").size(), 1u);
}

// The first use writes Help.pdf from its payload into the program folder. Later uses open that
// same path again.
TEST(Manual, WrittenOnceThenOpenedAsItIs) {
  TempDir dir;
  auto run = RunHeadless(dir.path(), "menu 503\nmenu 503\nquit\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string path = (dir / "Help.pdf").string();
  EXPECT_EQ(run.Records("open: "), (std::vector<std::string>{"open: " + path, "open: " + path}));
  EXPECT_EQ(ReadFile(dir / "Help.pdf"), FindPayload("Help.pdf")->bytes);

  TempDir other;
  // A Help.pdf that is already there is opened as it is and never overwritten, even when it
  // differs from the payload.
  WriteFile(other / "Help.pdf", "%PDF tiny");
  auto again = RunHeadless(other.path(), "menu 503\nquit\n");
  EXPECT_EQ(again.Records("open: ").size(), 1u);
  EXPECT_EQ(ReadFile(other / "Help.pdf"), "%PDF tiny");
}

}  // namespace
}  // namespace velmora::test
