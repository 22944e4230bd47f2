// The program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct CommandLine {
  bool headless = false;
  bool demo = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> script;                      // FILE or "-"
  std::optional<std::string> programDir;
  std::optional<std::vector<std::string>> localAddresses;
  std::uint16_t telnetPort = 23;
  std::optional<std::string> shareDir;  // a folder standing for the share
  std::optional<std::uint16_t> smbPort;
};

// Parses argv; on a bad option returns nullopt and sets error.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error);
std::string UsageText();

}  // namespace velmora
