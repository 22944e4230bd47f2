// Reads one SMTP reply from the bytes as they arrive, in any split: the reply
// ends with its last line (code not followed by "-"). Only the first four bytes
// of each line are looked at, so a reply of any length needs constant memory.
// Pure over bytes: no I/O, no clock.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

class SmtpReplyReader {
 public:
  // Consumes bytes up to the end of the reply; returns how many were consumed.
  // Bytes after the reply's last line are left unconsumed.
  std::size_t Feed(std::string_view bytes);
  bool complete() const { return complete_; }
  // The first three characters of the first line (fewer when that line was
  // shorter); empty until the first line has ended.
  std::string_view code() const { return {code_, codeLength_}; }

 private:
  char head_[4] = {};
  std::size_t headLength_ = 0;
  char code_[3] = {};
  std::size_t codeLength_ = 0;
  bool firstLine_ = true;
  bool complete_ = false;
};

}  // namespace velmora
