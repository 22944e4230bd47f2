#include "share/import_share.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

std::string ShareRoot(const std::string& deviceIp) { return "\\\\" + deviceIp + "\\import\\"; }

std::string SharePath(const std::string& deviceIp, const std::string& name) { return ShareRoot(deviceIp) + name; }

std::string ShoutduckPath(const std::string& deviceIp, const std::string& name) {
  return ShareRoot(deviceIp) + "Shoutduck\\" + name;
}

bool MoveToShare(ShareFs& fs, const std::filesystem::path& programDir, const std::string& deviceIp,
                 const std::string& name) {
  return fs.Move((programDir / name).string(), SharePath(deviceIp, name));
}

bool CopyToShare(ShareFs& fs, const std::filesystem::path& programDir, const std::string& deviceIp,
                 const std::string& name) {
  return fs.Copy((programDir / name).string(), SharePath(deviceIp, name));
}

bool MoveFromShare(ShareFs& fs, const std::string& deviceIp, const std::string& name,
                   const std::filesystem::path& target) {
  return fs.Move(SharePath(deviceIp, name), target.string());
}

namespace {

// Index of the first line end (LF, CR or NUL) in text, or size. Sixteen bytes
// at a time where SSE2 is there: reading a large file is dominated by this.
size_t FindLineEnd(const char* text, size_t size) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, nul));
    if (int mask = _mm_movemask_epi8(hit)) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < size && text[i] != '\n' && text[i] != '\r' && text[i] != '\0') ++i;
  return i;
}

}  // namespace

ShareLineReader::ShareLineReader(FileHandle& file, size_t blockSize, size_t maxLine)
    : file_(file), block_(blockSize ? blockSize : 1), maxLine_(maxLine) {}

bool ShareLineReader::Fill() {
  if (pos_ < end_) return true;
  if (eof_) return false;
  std::int64_t n = file_.Read(block_.data(), block_.size());
  if (n <= 0) {
    eof_ = true;
    failed_ = n < 0;
    return false;
  }
  pos_ = 0;
  end_ = static_cast<size_t>(n);
  return true;
}

bool ShareLineReader::AtEnd() { return !Fill(); }

std::string ShareLineReader::ReadLine() {
  std::string line;
  ReadLine(line);
  return line;
}

std::string_view ShareLineReader::ReadLineView() {
  cut_ = false;
  if (!Fill()) return {};
  const char* start = block_.data() + pos_;
  const size_t available = end_ - pos_;
  const size_t i = FindLineEnd(start, available);
  // CR at the block's end: its LF may be in the next block, which the slow
  // path handles.
  if (i == available || (start[i] == '\r' && i + 1 == available)) {
    ReadLine(joined_);
    return joined_;
  }
  pos_ += i + 1;
  if (start[i] == '\r' && block_[pos_] == '\n') ++pos_;
  if (i > maxLine_) {
    cut_ = true;
    return {start, maxLine_};
  }
  return {start, i};
}

void ShareLineReader::ReadLine(std::string& line) {
  line.clear();
  cut_ = false;
  while (Fill()) {
    const char* start = block_.data() + pos_;
    size_t available = end_ - pos_;
    size_t i = FindLineEnd(start, available);
    size_t keep = std::min(i, maxLine_ - line.size());
    if (keep < i) cut_ = true;
    line.append(start, keep);
    pos_ += i;
    if (i == available) continue;  // the line goes on in the next block
    char ending = block_[pos_++];
    // The line feed of a CR LF pair may sit in the next block.
    if (ending == '\r' && Fill() && block_[pos_] == '\n') ++pos_;
    return;
  }
}

}  // namespace velmora
