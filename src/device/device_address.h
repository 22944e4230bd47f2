// Dotted address text to the numeric IPv4 address the echo probe takes.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// Reads a number the lenient way the appliance texts need: leading blanks and
// tabs skipped, an optional sign, decimal digits up to the first other
// character; no digits gives 0.
std::int64_t ReadLenientNumber(std::string_view text);

// First octet in the lowest byte. Missing fields are 0 and fields above 255
// carry into the next octet (no range check), modulo 2^32.
std::uint32_t ParseDeviceAddress(std::string_view dotted);

}  // namespace velmora
