// Paces work that would otherwise touch the windows once per byte or record:
// the windows catch up about every 16 ms, which looks the same to the eye.
#pragma once

#include <chrono>

namespace velmora {

class Throttle {
 public:
  explicit Throttle(std::chrono::milliseconds interval = std::chrono::milliseconds(16)) : interval_(interval) {}
  // True at most once per interval (and on the first call).
  bool Due() {
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace velmora
