// Replies of a mail server, in any split: the first byte chooses the piece
// size, the rest is the stream. Read in pieces, the reply must end at the same
// byte with the same code as when read in one go.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "mail/smtp_reply_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  velmora::SmtpReplyReader whole;
  const std::size_t wholeUsed = whole.Feed(stream);
  FUZZ_CHECK(wholeUsed <= stream.size());
  FUZZ_CHECK(whole.complete() || wholeUsed == stream.size());
  FUZZ_CHECK(whole.code().size() <= 3);

  velmora::SmtpReplyReader pieces;
  std::size_t used = 0;
  for (std::size_t at = 0; at < stream.size() && !pieces.complete(); at += piece) {
    std::string_view part = stream.substr(at, std::min(piece, stream.size() - at));
    const std::size_t n = pieces.Feed(part);
    FUZZ_CHECK(n <= part.size());
    used += n;
  }
  FUZZ_CHECK(pieces.complete() == whole.complete());
  FUZZ_CHECK(used == wholeUsed);
  FUZZ_CHECK(pieces.code() == whole.code());
  return 0;
}
