// The server program copied from the appliance, patched through the share:
// any bytes with the host pattern placed at fuzzed offsets (across block
// boundaries too), read in short pieces. Afterwards no old pattern is left,
// the file keeps its length, and nothing but the patterns has changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "operations/pizarro_scan.h"
#include "platform/share_fs.h"

namespace {

class MemoryFile : public velmora::FileHandle {
 public:
  explicit MemoryFile(std::string bytes, size_t piece) : bytes(std::move(bytes)), piece_(piece) {}
  std::int64_t Read(void* buffer, size_t size) override {
    size_t n = std::min({size, bytes.size() - std::min(pos_, bytes.size()), piece_});
    std::memcpy(buffer, bytes.data() + pos_, n);
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }
  std::int64_t Write(const void* data, size_t size) override {
    if (pos_ + size > bytes.size()) return -1;  // patching never grows the file
    std::memcpy(bytes.data() + pos_, data, size);
    pos_ += size;
    return static_cast<std::int64_t>(size);
  }
  bool Seek(std::int64_t offset) override {
    if (offset < 0) return false;
    pos_ = static_cast<size_t>(offset);
    return true;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes.size()); }
  bool Close() override { return true; }
  std::string bytes;

 private:
  size_t piece_;
  size_t pos_ = 0;
};

size_t Count(std::string_view text, std::string_view pattern) {
  size_t n = 0;
  for (size_t p = text.find(pattern); p != std::string_view::npos; p = text.find(pattern, p + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const auto oldPattern = velmora::MakePizarroPattern("//oldyp.example.com");
  const auto newPattern = velmora::MakePizarroPattern("//newyp.example.tv");
  const std::string_view oldView(oldPattern.data(), oldPattern.size()), newView(newPattern.data(), newPattern.size());

  // Header: read piece size, two offsets (in 64-byte steps up to ~16 KiB).
  const size_t piece = data[0] % 64 * 97 + 1;
  std::string file(reinterpret_cast<const char*>(data + 3), size - 3);
  file.resize(std::max<size_t>(file.size(), 3 * velmora::kPizarroBlockSize), '\x7f');
  for (size_t at : {size_t{data[1]} * 64 + 4070, size_t{data[2]} * 64})
    if (at + oldView.size() <= file.size()) file.replace(at, oldView.size(), data[1] % 2 ? oldView : newView);
  const std::string before = file;
  const size_t oldBefore = Count(before, oldView), newBefore = Count(before, newView);

  MemoryFile memory(file, piece);
  const auto result = velmora::ScanAndPatchPizarro(memory, oldPattern, newPattern, {});
  const std::string& after = memory.bytes;
  FUZZ_CHECK(!result.failed);
  FUZZ_CHECK(after.size() == before.size());
  FUZZ_CHECK(Count(after, oldView) == 0);
  FUZZ_CHECK(static_cast<size_t>(result.replaced) == oldBefore);
  FUZZ_CHECK(static_cast<size_t>(result.alreadyPatched) == newBefore);
  FUZZ_CHECK(Count(after, newView) == oldBefore + newBefore);
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      // A changed byte lies inside a pattern that was the old one.
      bool insideReplaced = false;
      for (size_t s = i >= 25 ? i - 25 : 0; s <= i && !insideReplaced; ++s)
        insideReplaced = before.compare(s, oldView.size(), oldView) == 0;
      FUZZ_CHECK(insideReplaced);
    }
  return 0;
}
