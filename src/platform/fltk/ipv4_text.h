// The dotted text of an IPv4 field and its four boxes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velmora::fltk {

using Ipv4Parts = std::array<int, 4>;

// Lenient: a missing or non-numeric part is 0, a part above 255 is 255.
Ipv4Parts ParseIpv4(std::string_view dotted);
// Unpadded dotted form: "192.168.1.1".
std::string FormatIpv4(const Ipv4Parts& parts);

}  // namespace velmora::fltk
