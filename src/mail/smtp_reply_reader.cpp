/*
 * Scans the bytes one at a time, keeping the first four characters of each line. At every line
 * feed it saves the first line's code and ends the reply unless that line's fourth character is
 * "-". For "250-a\r\n250 b\r\n" the first line continues, the second completes, and the code is
 * "250". A line shorter than four characters always ends the reply.
 */
#include "mail/smtp_reply_reader.h"

#include <algorithm>

namespace velmora {

std::size_t SmtpReplyReader::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && !complete_) {
    const char c = bytes[i++];
    if (c != '\n') {
      if (headLength_ < sizeof head_) head_[headLength_++] = c;
      continue;
    }
    if (firstLine_) {
      codeLength_ = std::min<std::size_t>(headLength_, sizeof code_);
      std::copy_n(head_, codeLength_, code_);
      firstLine_ = false;
    }
    const bool continues = headLength_ == sizeof head_ && head_[3] == '-';
    complete_ = !continues;
    headLength_ = 0;
  }
  return i;
}

}  // namespace velmora
