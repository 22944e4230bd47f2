// The one telnet session with the appliance, shared by every device function.
// Exclusive use rests on the busy bracket; the connection pointer itself is
// guarded so that a close from the main thread never races a reader.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "app/shared_text.h"
#include "platform/tcp.h"

namespace velmora {

struct DeviceSession {
  std::mutex connectionMutex;  // guards the pointer, not the use
  std::shared_ptr<TcpConnection> telnetConnection;
  SharedText receivedText;
  SharedText promptMarker;
  std::atomic<int> loginStep{0};
  std::atomic<std::int32_t> serialNumber{0};
  SharedText softwareVersion;
  SharedText lanMac;
  SharedText wlanMac;
  // Set when the connection was found dead inside a busy bracket, so that
  // the bracket ends in the disconnected state.
  std::atomic<bool> lost{false};

  std::shared_ptr<TcpConnection> Connection() {
    std::lock_guard lock(connectionMutex);
    return telnetConnection;
  }
  void SetConnection(std::shared_ptr<TcpConnection> c) {
    std::lock_guard lock(connectionMutex);
    telnetConnection = std::move(c);
  }
};

}  // namespace velmora
