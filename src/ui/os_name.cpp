/*
 * Turns a reported Windows version into a fixed underscore name. It tests a table of predicates
 * and returns the name of the first one that matches. Versions that are not known, or that match
 * no row, give Windows_Future.
 */
#include "ui/os_name.h"

#include <array>
#include <functional>

namespace velmora {
namespace {

using F = WindowsVersion::Family;

struct Row {
  // A plain function pointer, which captureless lambdas convert to, so the whole table can be
  // constexpr.
  bool (*matches)(const WindowsVersion&);
  const char* name;
};

// No version matches more than one row, so the order of the rows does not change the result.
constexpr std::array kRows = {
    Row{[](const WindowsVersion& v) { return v.family == F::Nt && v.major == 3; }, "Windows_NT3_51"},
    Row{[](const WindowsVersion& v) { return v.family == F::Win9x && v.minor == 0; }, "Windows_95"},
    Row{[](const WindowsVersion& v) { return v.family == F::Nt && v.major == 4; }, "Windows_NT_4"},
    Row{[](const WindowsVersion& v) { return v.family == F::Win9x && v.minor == 10; }, "Windows_98"},
    Row{[](const WindowsVersion& v) { return v.family == F::Win9x && v.minor == 90; }, "Windows_ME"},
    Row{[](const WindowsVersion& v) { return v.family == F::Nt && v.major == 5 && v.minor == 0; }, "Windows_2000"},
    Row{[](const WindowsVersion& v) {
          // NT 5.2 without the server flag counts as XP; with the flag it falls to the next row.
          return v.family == F::Nt && v.major == 5 && (v.minor == 1 || (v.minor == 2 && !v.server));
        },
        "Windows_XP"},
    Row{[](const WindowsVersion& v) { return v.family == F::Nt && v.major == 5 && v.minor == 2 && v.server; },
        "Windows_Server_2003"},
    Row{[](const WindowsVersion& v) { return v.family == F::Nt && v.major == 6 && v.minor == 0 && !v.server; },
        "Windows_Vista"},
    Row{[](const WindowsVersion& v) {
          // Both 6.0 and 6.1 with the server flag give Server_2008.
          return v.family == F::Nt && v.major == 6 && (v.minor == 0 || v.minor == 1) && v.server;
        },
        "Windows_Server_2008"},
    Row{[](const WindowsVersion& v) { return v.family == F::Nt && v.major == 6 && v.minor == 1 && !v.server; },
        "Windows_7"},
};

}  // namespace

std::string WindowsName(const WindowsVersion& v) {
  if (!v.known) return "Windows_Future";
  for (const auto& row : kRows)
    if (row.matches(v)) return row.name;
  // For example NT 6.2, or Win9x with minor 5, ends here.
  return "Windows_Future";
}

}  // namespace velmora
