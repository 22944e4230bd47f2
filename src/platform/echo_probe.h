// One ICMP echo request with payload and time-out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <stop_token>
#include <string_view>

namespace velmora {

struct EchoResult {
  bool answered = false;
  std::uint32_t roundTripMs = 0;  // meaningful only when answered
};

class EchoProber {
 public:
  virtual ~EchoProber() = default;
  // address: IPv4 with the first octet in the lowest byte (network byte order
  // in memory). Each call uses its own socket, so calls may run in parallel. A
  // stop request ends the wait early with no answer.
  virtual EchoResult Echo(std::uint32_t address, std::string_view payload, int timeoutMs,
                          std::stop_token stop = {}) = 0;
  // Once per prober, after an echo failed because the system permits no ICMP
  // socket: a line saying how to allow it. Empty otherwise.
  virtual std::string TakeUnavailableNotice(bool /*german*/) { return {}; }
};

// Linux: a datagram ICMP socket where net.ipv4.ping_group_range allows it,
// a raw socket otherwise.
std::unique_ptr<EchoProber> MakeLinuxEchoProber();

}  // namespace velmora
