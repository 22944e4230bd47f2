// The device fields read during the login: software version, MAC addresses
// and the serial number derived from the LAN MAC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// " Vers. a.b.c" from the reply to "more /VERSION". Characters beyond the
// chunk's end read as missing (number 0).
std::string ReadSoftwareVersion(std::string_view chunk);

struct DeviceIds {
  std::string lanMac;   // as read, up to 17 characters
  std::string wlanMac;  // as read, up to 17 characters
  std::int32_t serialNumber = 0;
  // What the WLAN MAC field shows: the address when it looks like one.
  std::string WlanMacShown() const;
};

// From the ifconfig listing; the chunk must contain "HWaddr".
DeviceIds ReadDeviceIds(std::string_view chunk);

}  // namespace velmora
