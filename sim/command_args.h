// Option parsing shared by the built-in commands.
#pragma once

#include <string>
#include <vector>

namespace velmora::sim {

struct CommandArgs {
  std::string flags;                  // single-letter options, in order
  std::vector<std::string> operands;  // everything else
  bool Has(char flag) const { return flags.find(flag) != std::string::npos; }
};

// Splits "-rf a b" style arguments; "--" ends the options. Long options are
// taken as operands of their own, for the command to reject.
inline CommandArgs ParseArgs(const std::vector<std::string>& args) {
  CommandArgs out;
  bool options = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a.size() > 1 && a[0] == '-' && a[1] != '-') {
      out.flags += a.substr(1);
    } else {
      out.operands.push_back(a);
    }
  }
  return out;
}

inline std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

inline std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace velmora::sim
