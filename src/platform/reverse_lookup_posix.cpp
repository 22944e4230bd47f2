#include "platform/reverse_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <sstream>

namespace velmora {
namespace {

std::optional<std::string> FromHostsFile(std::uint32_t address) {
  std::ifstream hosts("/etc/hosts");
  for (std::string line; std::getline(hosts, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string text, name;
    if (!(words >> text >> name)) continue;
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) == 1 && parsed.s_addr == address) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReverseLookupName(std::uint32_t address) {
  if ((address & 0xff) == 127) return FromHostsFile(address);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = address;  // already in network byte order
  char host[NI_MAXHOST];
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&sin), sizeof sin, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
    return std::nullopt;
  return std::string(host);
}

}  // namespace velmora
