// The README's run command: the demo against the built-in simulator.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace velmora::test {
namespace {

TEST(Demo, HeadlessTourConnectsReadsAndDisconnects) {
  auto run = RunCommand({VELMORA_BINARY, "--demo"}, {"DISPLAY="});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* line : {"log: Login successful.", "log: The interrupts have been read.",
                           "text 43: Hifidelio:/audio/import#", "log: The telnet connection is cancled."})
    EXPECT_FALSE(run.Records(line).empty()) << line;
}

}  // namespace
}  // namespace velmora::test
