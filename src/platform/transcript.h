// Transcript of a headless run: one record per line on an output stream.
// Records are whole lines; lines from several threads never mix.
#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace velmora {

class Transcript {
 public:
  explicit Transcript(std::FILE* out = nullptr) : out_(out) {}
  bool enabled() const { return out_ != nullptr; }
  void Record(std::string_view line);

 private:
  std::FILE* out_;
  std::mutex mutex_;
};

}  // namespace velmora
