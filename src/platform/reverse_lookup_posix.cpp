/*
 * Finds a host name for an IPv4 address held in network byte order: addresses that IsLoopback
 * accepts are looked up in /etc/hosts, all others through getnameinfo, and both give an empty
 * optional when no name is found.
 */
#include "platform/reverse_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <sstream>

namespace velmora {

std::shared_ptr<const HostsFile> HostsFile::Read() {
  auto hosts = std::make_shared<HostsFile>();
  std::ifstream in("/etc/hosts");
  for (std::string line; std::getline(in, line);) {
    // Text from the first '#' on is a comment; only the first two words, the address and its first
    // name, are kept, and lines whose address is not IPv4 text are skipped.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string text, name;
    if (!(words >> text >> name)) continue;
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) == 1) hosts->entries_.emplace_back(parsed.s_addr, name);
  }
  return hosts;
}

std::optional<std::string> HostsFile::NameOf(std::uint32_t address) const {
  for (const auto& [a, name] : entries_)
    if (a == address) return name;
  return std::nullopt;
}

bool IsLoopback(std::uint32_t address) { return (address & 0xff) == 127; }

std::optional<std::string> ResolverName(std::uint32_t address) {
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = address;  // already in network byte order
  char host[NI_MAXHOST];
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&sin), sizeof sin, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
    return std::nullopt;
  return std::string(host);
}

std::optional<std::string> ReverseLookupName(std::uint32_t address) {
  return IsLoopback(address) ? HostsFile::Read()->NameOf(address) : ResolverName(address);
}

}  // namespace velmora
