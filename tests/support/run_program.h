// Runs the velmora program headless with a script and collects its transcript.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

struct ProgramRun {
  int exitCode = -1;
  std::string out;  // standard output (the transcript)
  std::string err;
  std::vector<std::string> Lines() const;
  // Lines that start with prefix, in order.
  std::vector<std::string> Records(const std::string& prefix) const;
};

// Runs `velmora --headless --script <file> --program-dir <programDir> args...`
// with XDG_CONFIG_HOME and XDG_DATA_HOME inside programDir, so keys stay
// private to the test.
ProgramRun RunHeadless(const std::filesystem::path& programDir, const std::string& script,
                       const std::vector<std::string>& args = {});

// Runs any command line; captures both streams.
ProgramRun RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

}  // namespace velmora::test
