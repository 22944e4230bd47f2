// The appliance's import share as the program names it, the transfers
// between the program directory and the share, and reading share files line
// by line. Toolkit-free: everything goes through ShareFs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/share_fs.h"

namespace velmora {

// "\\" + deviceIp + "\import\"; the address is used unchanged (ShareFs refuses
// one that could lead elsewhere).
std::string ShareRoot(const std::string& deviceIp);
std::string SharePath(const std::string& deviceIp, const std::string& name);
// The subfolder the web-radio functions use.
std::string ShoutduckPath(const std::string& deviceIp, const std::string& name);

// programDir / name onto the share under the same name, replacing a file
// there. The move takes the staged file away; the copy leaves it.
bool MoveToShare(ShareFs& fs, const std::filesystem::path& programDir, const std::string& deviceIp,
                 const std::string& name);
bool CopyToShare(ShareFs& fs, const std::filesystem::path& programDir, const std::string& deviceIp,
                 const std::string& name);
// The share's file of that name to a PC path chosen by the user, replacing it.
bool MoveFromShare(ShareFs& fs, const std::string& deviceIp, const std::string& name,
                   const std::filesystem::path& target);

// Lines of an open file. A line ends at a line feed, a carriage return (one
// followed by a line feed is one end), a zero byte or the end of the file; the
// end is not part of the line. Read while !AtEnd(): a file that ends with a
// line end gives no extra empty line. A read error counts as the end.
// Lines from the appliance are outside input: a line keeps at most maxLine
// bytes (the rest is skipped), so memory stays bounded on any file.
class ShareLineReader {
 public:
  explicit ShareLineReader(FileHandle& file, size_t blockSize = 64 * 1024, size_t maxLine = SIZE_MAX);
  bool AtEnd();
  std::string ReadLine();
  // The same into a caller's string, reusing its capacity.
  void ReadLine(std::string& line);
  // The same without a copy where the line lies inside one block; the view
  // holds until the next read.
  std::string_view ReadLineView();
  bool Failed() const { return failed_; }
  // The last line read was longer than maxLine.
  bool LastLineCut() const { return cut_; }

 private:
  bool Fill();  // false at end of file or on error

  FileHandle& file_;
  std::vector<char> block_;
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t maxLine_;
  std::string joined_;  // a line that spans blocks
  bool eof_ = false;
  bool failed_ = false;
  bool cut_ = false;
};

}  // namespace velmora
