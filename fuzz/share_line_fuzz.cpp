// Files read from the share line by line (job database, genre list, network
// settings): any bytes, read in blocks of any size, with a read error at any
// point. The lines must match a plain split at LF, CR, CR LF and NUL.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "reference_lines.h"
#include "share/import_share.h"

namespace {

// A file in memory whose reads stop short, and fail from `failAt` on.
class MemoryFile : public velmora::FileHandle {
 public:
  MemoryFile(std::string_view bytes, std::size_t failAt) : bytes_(bytes), failAt_(failAt) {}
  std::int64_t Read(void* buffer, size_t size) override {
    if (pos_ >= failAt_) return -1;
    size_t n = std::min({size, bytes_.size() - pos_, failAt_ - pos_, size_t{7}});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }
  std::int64_t Write(const void*, size_t) override { return -1; }
  bool Seek(std::int64_t) override { return false; }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool Close() override { return true; }

 private:
  std::string_view bytes_;
  std::size_t failAt_;
  std::size_t pos_ = 0;
};


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const size_t blockSize = data[0] % 32 + 1;
  // 0: no cap on the line length.
  const size_t maxLine = data[2] == 0 ? SIZE_MAX : data[2] % 48;
  std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  // Every fourth input fails part-way; the lines before the failure must hold.
  const size_t failAt = data[1] % 4 == 0 ? data[1] / 4 % (text.size() + 1) : text.size() + 1;

  MemoryFile file(text, failAt);
  velmora::ShareLineReader reader(file, blockSize, maxLine);
  std::vector<std::string> lines;
  std::vector<bool> cut;
  std::string reused;
  while (!reader.AtEnd()) {
    if (lines.size() % 2) {
      reader.ReadLine(reused);
      lines.push_back(reused);
    } else {
      lines.push_back(reader.ReadLine());
    }
    cut.push_back(reader.LastLineCut());
    FUZZ_CHECK(lines.size() <= text.size() + 1);
  }

  FUZZ_CHECK(reader.Failed() == (failAt <= text.size()));
  // A failed read ends the file there: the lines up to it are still whole.
  std::vector<std::string> expected = ReferenceLines(text.substr(0, std::min(failAt, text.size())));
  FUZZ_CHECK(lines.size() == expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(cut[i] == (expected[i].size() > maxLine));
    if (cut[i]) expected[i].resize(maxLine);
    FUZZ_CHECK(lines[i] == expected[i]);
  }
  return 0;
}
