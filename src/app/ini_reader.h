// Tolerant reader of the settings file: any bytes in, the keys of one group out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Reads the keys of `group` (compared without regard to case) from the file
// bytes. A UTF-8 byte-order mark selects UTF-8, anything else is read as
// Windows-1252; the result is UTF-8. Keys are returned in lower case; the
// first occurrence of a key wins.
std::map<std::string, std::string> ReadIniGroup(std::string_view bytes, std::string_view group);

}  // namespace velmora
