// State of the simulated appliance that all connections share.
#pragma once

#include <atomic>
#include <string>

#include "sandbox.h"
#include "simulator.h"

namespace velmora::sim {

class Appliance {
 public:
  explicit Appliance(const SimOptions& options);

  Sandbox& sandbox() { return sandbox_; }
  const Sandbox& sandbox() const { return sandbox_; }
  const SimOptions& options() const { return options_; }

  bool SoftwareRunning() const { return running_; }
  void SetSoftwareRunning(bool running) { running_ = running; }

  // Adds one line to /tmp/Fidelio.log when the software runs and /DEBUG exists.
  void TickLog();

 private:
  SimOptions options_;
  Sandbox sandbox_;
  std::atomic<bool> running_{true};
  std::atomic<long> logLines_{0};
};

}  // namespace velmora::sim
