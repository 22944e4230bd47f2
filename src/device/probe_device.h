// The ping check before a telnet connect.
#pragma once

namespace velmora {

struct App;

// One echo to deviceIp ("Echo This Message back to me", 1700 ms). When the
// system permits no ICMP socket, says so once in the output log.
bool ProbeDevice(App& app);

}  // namespace velmora
