// The demo: the built-in appliance simulator on 127.0.0.1, a fresh appliance
// root and a private program folder in a temporary folder, so that nothing of
// the user's own settings is read or written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace velmora {

class DemoAppliance {
 public:
  // Starts the simulator; throws std::runtime_error when it cannot.
  DemoAppliance();
  ~DemoAppliance();

  std::uint16_t telnetPort() const;
  std::filesystem::path programDir() const { return base_ / "program"; }
  std::filesystem::path shareDir() const { return base_ / "appliance" / "audio" / "import"; }

  // The headless tour: connect, read interrupts and disk information,
  // disconnect.
  static const char* Tour();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::filesystem::path base_;
};

}  // namespace velmora
