// Host names of IPv4 addresses, as the device search lists them. Addresses
// are numeric with the first octet in the lowest byte.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// The hosts file as it was when read: answers at once, never leaves the
// machine. Loopback names come from here only.
class HostsFile {
 public:
  static std::shared_ptr<const HostsFile> Read();
  // The official (first) name of the first line with that address.
  std::optional<std::string> NameOf(std::uint32_t address) const;

 private:
  std::vector<std::pair<std::uint32_t, std::string>> entries_;
};

bool IsLoopback(std::uint32_t address);

// The system resolver's official name; may block as long as the resolver does.
std::optional<std::string> ResolverName(std::uint32_t address);

// Loopback from the hosts file, everything else from the resolver.
std::optional<std::string> ReverseLookupName(std::uint32_t address);

}  // namespace velmora
