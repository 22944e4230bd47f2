// A FileHandle over bytes in memory, for the streaming rules. Reads may be
// cut into short steps; a write may be made to fail.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/share_fs.h"

namespace velmora::test {

class MemoryFile : public FileHandle {
 public:
  explicit MemoryFile(std::string bytes, size_t step = SIZE_MAX) : bytes(std::move(bytes)), step_(step) {}
  std::int64_t Read(void* buffer, size_t size) override {
    ++reads;
    size_t n = std::min({size, step_, bytes.size() - std::min(pos_, bytes.size())});
    if (n) std::memcpy(buffer, bytes.data() + pos_, n);
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }
  std::int64_t Write(const void* data, size_t size) override {
    if (failWrites) return -1;
    if (bytes.size() < pos_ + size) bytes.resize(pos_ + size);
    std::memcpy(bytes.data() + pos_, data, size);
    pos_ += size;
    ++writes;
    return static_cast<std::int64_t>(size);
  }
  bool Seek(std::int64_t offset) override {
    pos_ = static_cast<size_t>(offset);
    return true;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes.size()); }
  bool Close() override { return true; }

  std::string bytes;
  int reads = 0;
  int writes = 0;
  bool failWrites = false;

 private:
  size_t pos_ = 0;
  size_t step_;
};

}  // namespace velmora::test
