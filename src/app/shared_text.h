// A text field that several threads read and write; each access is atomic.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string initial) : value_(std::move(initial)) {}
  std::string get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(std::string_view value) {
    std::lock_guard lock(mutex_);
    value_.assign(value);
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return value_.empty();
  }
  bool operator==(std::string_view other) const {
    std::lock_guard lock(mutex_);
    return value_ == other;
  }

 private:
  mutable std::mutex mutex_;
  std::string value_;
};

}  // namespace velmora
