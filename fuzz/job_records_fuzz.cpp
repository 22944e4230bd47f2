// The job database copied from the appliance: any bytes, streamed record by
// record. Every song the analysis reports is a record that the song rule
// takes, in order, and the count matches.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "reference_lines.h"
#include "operations/job_records.h"
#include "platform/share_fs.h"

namespace {

class MemoryFile : public velmora::FileHandle {
 public:
  explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}
  std::int64_t Read(void* buffer, size_t size) override {
    size_t n = std::min({size, bytes_.size() - pos_, size_t{13}});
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
  size_t pos_ = 0;
};


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> expected;
  for (const std::string& record : ReferenceLines(text)) {
    const auto song = velmora::SongText(record);
    if (!song) continue;
    // "data" at character 3 or 4 of the record without its end blanks; shown
    // up to the record's last character but one.
    std::string_view trimmed(record);
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    const size_t start = trimmed.substr(2, 4) == "data" ? 2 : 3;
    FUZZ_CHECK(trimmed.substr(start, 4) == "data");
    FUZZ_CHECK(*song == trimmed.substr(start, trimmed.size() - start - 1));
    expected.emplace_back(*song);
  }

  MemoryFile file(text);
  std::vector<std::string> shown;
  const long long count = velmora::AnalyseJobRecords(file, [&](std::string_view s) { shown.emplace_back(s); });
  FUZZ_CHECK(count == static_cast<long long>(shown.size()));
  FUZZ_CHECK(shown == expected);
  return 0;
}
