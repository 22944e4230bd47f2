// The name of the PC's operating system shown in the information panel.
#pragma once

#include <string>

namespace velmora {

struct WindowsVersion {
  enum class Family { Nt, Win9x };
  bool known = false;  // false: the version could not be read
  Family family = Family::Nt;
  int major = 0;
  int minor = 0;
  bool server = false;
};

// The Windows table: the first matching row wins; anything else is
// "Windows_Future".
std::string WindowsName(const WindowsVersion& v);

}  // namespace velmora
