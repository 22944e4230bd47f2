// Conversions between the program's UTF-8 and the 8-bit texts it meets: the
// settings file (Windows-1252) and the appliance (Latin-1).
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view text);
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace velmora
