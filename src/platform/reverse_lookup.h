// The host name of an IPv4 address, as the device search lists it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// address: first octet in the lowest byte. The official name, or nothing when
// there is none. Loopback addresses are answered from the hosts file alone,
// so looking them up never leaves the machine. May block as long as the
// system's resolver does.
std::optional<std::string> ReverseLookupName(std::uint32_t address);

}  // namespace velmora
