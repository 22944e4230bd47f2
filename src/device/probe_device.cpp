/*
 * Pings the configured device address once and reports whether it answered, logging the pending
 * unavailable notice if there is one.
 */
#include "device/probe_device.h"

#include "app/app.h"
#include "device/device_address.h"

namespace velmora {

bool ProbeDevice(App& app) {
  if (!app.echo) return false;
  const std::uint32_t address = ParseDeviceAddress(app.state.deviceIp.get());
  const EchoResult result = app.echo->Echo(address, "Echo This Message back to me", 1700);
  if (std::string notice = app.echo->TakeUnavailableNotice(app.state.German()); !notice.empty()) app.log.Append(notice);
  return result.answered;
}

}  // namespace velmora
