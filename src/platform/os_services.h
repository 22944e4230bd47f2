// Operating-system services the program needs: program directory, the PC's
// own addresses, its name, handing documents, links and folders to the system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/transcript.h"

namespace velmora {

class OsServices {
 public:
  virtual ~OsServices() = default;
  // Directory of the running executable (or --program-dir); a per-user data
  // folder when that is not writable.
  virtual std::filesystem::path ProgramDirectory() = 0;
  // The PC's own IPv4 addresses (dotted), loopback excluded, in system order.
  virtual std::vector<std::string> LocalAddresses() = 0;
  // Name of the running system for the info panel.
  virtual std::string SystemName() = 0;
  // Hand a document, link or share folder to the system's default handler.
  virtual void Open(const std::string& target) = 0;
  // Milliseconds of a monotonic clock (32-bit, wraps).
  virtual std::uint32_t TickMs() = 0;
  virtual void SleepMs(int ms) = 0;
};

struct LinuxOsOptions {
  std::optional<std::filesystem::path> programDir;               // --program-dir
  std::optional<std::vector<std::string>> localAddresses;        // --local-addresses
  bool headless = false;  // headless: record "open:" instead of launching
  Transcript* transcript = nullptr;
  std::string executablePath;  // argv[0] fallback
};

std::unique_ptr<OsServices> MakeLinuxOsServices(LinuxOsOptions options);

}  // namespace velmora
