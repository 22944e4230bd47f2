// One script, two front ends: the windowed program driven by a script writes
// the same transcript as the headless one.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "x_session.h"

namespace velmora::test {
namespace {

// Skips instead of failing when Xvfb or a tool is missing. XSession also sets DISPLAY, which the
// windowed run needs.
TEST(ScriptedWindow, SameTranscriptAsHeadless) {
  XSession x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.error();
  const std::string script =
      "menu 501\nmenu 501\ndump menu\ndump window 0\nmenu 504\ndump window 49\nclose 49\n"
      "answer-cancel\nmenu 101\ntype 24 admin\nanswer no\nquit\n";
  // Each run gets its own temporary program folder and config home, so the two runs share no
  // files.
  auto run = [&](bool headless) {
    TempDir dir;
    WriteFile(dir / "script.txt", script);
    std::vector<std::string> argv = {VELMORA_BINARY, "--script", (dir / "script.txt").string(), "--program-dir",
                                     dir.path().string(), "--local-addresses", "10.1.2.3"};
    // "--headless" goes right after the binary, so every other argument is identical in both runs.
    if (headless) argv.insert(argv.begin() + 1, "--headless");
    return RunCommand(argv, {"XDG_CONFIG_HOME=" + (dir / "config").string()});
  };
  auto headless = run(true);
  auto windowed = run(false);
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  ASSERT_EQ(windowed.exitCode, 0) << windowed.err;
  // Guards against two equally empty transcripts passing: the headless run must record that window
  // 49 opened.
  EXPECT_FALSE(headless.Records("window: open 49").empty());
  EXPECT_EQ(windowed.out, headless.out);
}

}  // namespace
}  // namespace velmora::test
