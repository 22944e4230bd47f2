#include "share/import_share.h"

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

ShareLineReader::ShareLineReader(FileHandle& file, size_t blockSize) : file_(file), block_(blockSize ? blockSize : 1) {}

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
  while (Fill()) {
    const char* start = block_.data() + pos_;
    size_t available = end_ - pos_;
    size_t i = 0;
    while (i < available && start[i] != '\n' && start[i] != '\r' && start[i] != '\0') ++i;
    line.append(start, i);
    pos_ += i;
    if (i == available) continue;  // the line goes on in the next block
    char ending = block_[pos_++];
    // The line feed of a CR LF pair may sit in the next block.
    if (ending == '\r' && Fill() && block_[pos_] == '\n') ++pos_;
    return line;
  }
  return line;
}

}  // namespace velmora
