// The PC file name of a saved network configuration.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// ".config" is appended unless the name already ends in "config" (exactly,
// case-sensitive: "x.CONFIG" gets the suffix, "mynetconfig" does not).
std::string NetworkConfigFileName(std::string_view chosen);

}  // namespace velmora
