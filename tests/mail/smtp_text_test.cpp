// The byte-level pieces of the report mail: Base64, the body as mail data, and
// reading a reply from bytes in any split.
#include <gtest/gtest.h>

#include "mail/base64.h"
#include "mail/report_dialogue.h"
#include "mail/smtp_reply_reader.h"

namespace velmora {
namespace {

TEST(Base64, MatchesRfc4648VectorsWithoutLineBreaks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
  };
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(Base64Encode(plain), encoded) << plain;
  // Base64 of n bytes takes 4 * ceil(n / 3) characters, so the expected 1024 covers the longest
  // credential; the check is that one long encoding gets no line break.
  const std::string longest = Base64Encode(std::string(kMaxCredentialBytes, '\xe9'));
  EXPECT_EQ(longest.size(), 1024u);
  EXPECT_EQ(longest.find_first_of("\r\n"), std::string::npos);
}

TEST(EncodeBody, EndsLinesWithCrLfAndDoublesLeadingDots) {
  // Only the final line end is dropped ("one\n\n" gives "one\r\n"), a lone CR also ends a line,
  // and only dots at the start of a line are doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"one", "one"},
      {"one\n", "one"},
      {"one\ntwo", "one\r\ntwo"},
      {"one\r\ntwo\r\n", "one\r\ntwo"},
      {"one\rtwo", "one\r\ntwo"},
      {"one\n\n", "one\r\n"},
      {"\n", ""},
      {".", ".."},
      {"a\n.\nb", "a\r\n..\r\nb"},
      {"..x\n.y", "...x\r\n..y"},
      {"a.b\n x.", "a.b\r\n x."},
  };
  for (const auto& [text, data] : cases) EXPECT_EQ(EncodeBody(text), data) << testing::PrintToString(text);
}

// consumed is the count Feed returns, which stops at the end of the first complete reply.
struct ReplyCase {
  const char* name;
  std::string bytes;
  bool complete;
  std::string code;
  size_t consumed;
};

TEST(SmtpReplyReader, ReadsWholeRepliesInAnySplit) {
  // The code is the first three characters of the first line, CR included ("25\r\n" gives "25\r");
  // a "250-" line asks for more lines, and an unfinished line yields no code yet.
  const ReplyCase cases[] = {
      {"one line", "220 ready\r\n", true, "220", 11},
      {"multi-line", "250-host\r\n250-SIZE 1\r\n250 HELP\r\n", true, "250", 32},
      {"code of the first line", "250-host\r\n550 no\r\n", true, "250", 18},
      {"code alone", "235\r\n", true, "235", 5},
      {"bare line feeds", "250-a\n250 b\n", true, "250", 12},
      {"short first line", "25\r\n", true, "25\r", 4},
      {"empty line", "\r\n", true, "\r", 2},
      {"bytes after the reply", "334 VXNl\r\n250 extra\r\n", true, "334", 10},
      {"continuation without end", "250-host\r\n250-more\r\n", false, "250", 20},
      {"line without end", "220 ready", false, "", 9},
      {"long line", "250 " + std::string(20000, 'x') + "\r\n", true, "250", 20006},
  };
  for (const auto& c : cases) {
    SmtpReplyReader whole;
    EXPECT_EQ(whole.Feed(c.bytes), c.consumed) << c.name;
    EXPECT_EQ(whole.complete(), c.complete) << c.name;
    EXPECT_EQ(whole.code(), c.code) << c.name;

    SmtpReplyReader bytewise;
    size_t consumed = 0;
    // Byte-by-byte feeding must give the same totals, so the reader carries partial lines between
    // calls and takes nothing once a reply is complete.
    for (char b : c.bytes) consumed += bytewise.Feed(std::string_view(&b, 1));
    EXPECT_EQ(consumed, c.consumed) << c.name;
    EXPECT_EQ(bytewise.complete(), c.complete) << c.name;
    EXPECT_EQ(bytewise.code(), c.code) << c.name;
  }
}

}  // namespace
}  // namespace velmora
