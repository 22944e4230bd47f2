/*
 * Parses argv in one pass: plain flags are set through a table of pointers into the result, valued
 * options take the next argument through the value lambda, and the first error stops parsing with
 * its message in error.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <functional>
#include <string_view>

namespace velmora {
namespace {

// At most five digits keeps v well inside unsigned range. "70000" fails the 65535 check, "0" is
// rejected, and "+80" fails the digit check.
std::optional<std::uint16_t> ParsePort(std::string_view s) {
  if (s.empty() || s.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v == 0 || v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

// Empty items are skipped: "a,,b," gives {"a","b"}, and an empty value gives an empty list that is
// still stored.
std::vector<std::string> SplitList(std::string_view s) {
  std::vector<std::string> out;
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view item = s.substr(0, comma);
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

struct Flag {
  const char* name;
  bool* target;
};

}  // namespace

std::string UsageText() {
  return "usage: velmora [--headless] [--script FILE|-] [--demo] [--program-dir DIR]\n"
         "               [--local-addresses A,B,...] [--telnet-port N] [--share-dir DIR] [--smb-port N]\n"
         "               [--help] [--version]\n"
         "  --headless          run without windows; events come from --script, a transcript goes to stdout\n"
         "  --script FILE|-     script of events (one verb per line; see the README); with a display and\n"
         "                      without --headless it drives the window\n"
         "  --demo              start the built-in appliance simulator on 127.0.0.1 and use it\n"
         "  --program-dir DIR   folder for Velmora.ini, staged files and Help.pdf\n"
         "  --local-addresses   the PC's own IPv4 addresses to use instead of the interfaces' ones\n"
         "  --telnet-port N     telnet port of the appliance (default 23)\n"
         "  --share-dir DIR     a folder that stands for the appliance's import share\n"
         "  --smb-port N        SMB port of the appliance (default 445)\n";
}

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error) {
  CommandLine cl;
  const Flag flags[] = {{"--headless", &cl.headless}, {"--demo", &cl.demo}, {"--help", &cl.help},
                        {"--version", &cl.version}};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool matched = false;
    // A repeated flag just sets true again.
    for (const auto& f : flags) {
      if (arg == f.name) {
        *f.target = true;
        matched = true;
      }
    }
    if (matched) continue;
    // The lambda advances i past the value so the loop does not read it as an option; a value that
    // starts with "--" is taken as it is.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (arg == "--script") {
      if (!(v = value())) return std::nullopt;
      cl.script = *v;
    } else if (arg == "--program-dir") {
      if (!(v = value())) return std::nullopt;
      cl.programDir = *v;
    } else if (arg == "--local-addresses") {
      if (!(v = value())) return std::nullopt;
      cl.localAddresses = SplitList(*v);
    } else if (arg == "--share-dir") {
      if (!(v = value())) return std::nullopt;
      cl.shareDir = *v;
    } else if (arg == "--telnet-port" || arg == "--smb-port") {
      if (!(v = value())) return std::nullopt;
      auto port = ParsePort(*v);
      if (!port) {
        error = std::string(arg) + " takes a port number from 1 to 65535";
        return std::nullopt;
      }
      // A later occurrence of the same option overwrites the earlier value.
      if (arg == "--telnet-port")
        cl.telnetPort = *port;
      else
        cl.smbPort = *port;
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  return cl;
}

}  // namespace velmora
