// The device search (window 3): pings every host of the PC's local /24
// networks at once and lists each host that answers with its name.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct App;

using NameLookup = std::function<std::optional<std::string>(std::uint32_t address)>;

struct DeviceSearchOptions {
  int echoTimeoutMs = 200;
  // The system's reverse lookup has no limit of its own; after this the row
  // says "No name".
  std::chrono::milliseconds nameBound{2000};
  // Empty: loopback names from the hosts file, others from the resolver.
  NameLookup lookupName;
};

inline constexpr char kSearchPayload[] = "Echo This Message back to me";
inline constexpr char kNoName[] = "No name";

// Menu 502: opens an empty window 3 and starts one probe per candidate; returns
// without waiting for them. Rows arrive in the order of the answers.
void StartDeviceSearch(App& app, DeviceSearchOptions options = {});

// Hosts 1..255 of the /24 of each local address, in list order; a local
// address that is not a dotted IPv4 address is skipped.
std::vector<std::uint32_t> SearchCandidates(const std::vector<std::string>& localAddresses);
// "%d.%d.%d.%d", first octet (lowest byte) first.
std::string DottedAddress(std::uint32_t address);

}  // namespace velmora
