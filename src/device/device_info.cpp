#include "device/device_info.h"

#include "device/device_address.h"

namespace velmora {
namespace {

// Up to `count` characters from `offset`; nothing beyond the end.
std::string_view Slice(std::string_view text, size_t offset, size_t count) {
  if (offset >= text.size()) return {};
  return text.substr(offset, count);
}

std::string TwoDigitField(std::string_view chunk, size_t offset) {
  return std::to_string(ReadLenientNumber(Slice(chunk, offset, 2)));
}

std::uint32_t ReadHexPrefix(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::string ReadSoftwareVersion(std::string_view chunk) {
  // The digits sit two characters after "VERSION"; without it, at the start.
  size_t v = chunk.find("VERSION");
  size_t p = v == std::string_view::npos ? 0 : v + 9;
  return " Vers. " + TwoDigitField(chunk, p) + "." + TwoDigitField(chunk, p + 2) + "." + TwoDigitField(chunk, p + 6);
}

DeviceIds ReadDeviceIds(std::string_view chunk) {
  DeviceIds ids;
  const size_t h = chunk.find("HWaddr");
  const size_t mac = h == std::string_view::npos ? chunk.size() : h + 7;
  ids.lanMac = Slice(chunk, mac, 17);
  // The WLAN address stands 38 characters after the start of "eth1" in its
  // listing line; without "eth1" the characters from offset 37 are taken.
  const size_t e = chunk.find("eth1");
  ids.wlanMac = Slice(chunk, e == std::string_view::npos ? 37 : e + 38, 17);
  std::string serial;
  for (size_t offset : {0, 9, 12, 15}) serial += Slice(chunk, mac + offset, 2);
  ids.serialNumber = static_cast<std::int32_t>(ReadHexPrefix(serial));
  return ids;
}

std::string DeviceIds::WlanMacShown() const {
  return wlanMac.size() > 2 && wlanMac[2] == ':' ? wlanMac : "00:00:00:00:00:00";
}

}  // namespace velmora
