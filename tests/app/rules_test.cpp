// Table-driven rules of the core: messages, file reading, address and OS name.
#include <gtest/gtest.h>

#include "app/ini_reader.h"
#include "app/message_catalog.h"
#include "app/text_encoding.h"
#include "app/worker.h"
#include "ui/main_window.h"
#include "ui/os_name.h"

namespace velmora {
namespace {

TEST(MessageCatalog, LanguageRuleAndSpotRows) {
  // Only the exact spelling Deutsch selects German; other case forms and empty text do not.
  EXPECT_TRUE(IsGerman("Deutsch"));
  for (auto l : {"", "deutsch", "English", "english"}) EXPECT_FALSE(IsGerman(l)) << l;
  // Status 9 is a row whose German text is empty, which differs from a missing row: status 52 and
  // error 10 return nullptr.
  EXPECT_EQ(FindStatus(9)->german, "");
  EXPECT_EQ(FindStatus(10)->german, "Die Inidatei ist nun gelesen.");
  EXPECT_EQ(FindError(4)->englishText, "The connection could not be established!");
  EXPECT_EQ(FindStatus(41)->german, "Dier Livemodus wurde nun beendet.");
  EXPECT_EQ(FindStatus(52), nullptr);
  EXPECT_EQ(FindError(10), nullptr);
}

TEST(IniReader, TolerantRules) {
  struct Case {
    std::string file;
    const char* key;
    const char* value;  // nullptr: missing
  };
  // The cases cover group and key names matched without regard to case, a UTF-8 byte order mark
  // dropped, Windows-1252 text and CR-only line ends turned into UTF-8, an empty value, blanks and
  // tabs trimmed around names and values, an unclosed group header still accepted, comment lines
  // skipped, the first of duplicate keys kept, keys outside the group ignored, and only the first
  // equals sign splitting.
  const Case cases[] = {
      {"[startwerte]\nip adresse=10.0.0.5\n", "ip adresse", "10.0.0.5"},
      {"\xEF\xBB\xBF[Startwerte]\r\nUser = J\xC3\xBCrgen\r\n", "user", "J\xC3\xBCrgen"},  // UTF-8 with BOM
      {"[Startwerte]\rUser = J\xFCrgen\r", "user", "J\xC3\xBCrgen"},                      // Windows-1252, CR only
      {"[Startwerte]\nUser =\n", "user", ""},
      {"  \t[Startwerte\n\tUser\t=  a b \t\n", "user", "a b"},
      {"[Other]\nUser = x\n[Startwerte]\n; User = y\nUser = z\nUser = w\n", "user", "z"},
      {"[Startwerte]\n[Next]\nUser = x\n", "user", nullptr},
      {"User = x\n", "user", nullptr},
      {"[Startwerte]\nUser = a=b\n", "user", "a=b"},
  };
  for (const auto& c : cases) {
    auto keys = ReadIniGroup(c.file, "Startwerte");
    auto it = keys.find(c.key);
    if (!c.value) {
      EXPECT_EQ(it, keys.end()) << c.file;
    } else {
      ASSERT_NE(it, keys.end()) << c.file;
      EXPECT_EQ(it->second, c.value) << c.file;
    }
  }
}

TEST(TextEncoding, Cp1252RoundTripAndUnmappable) {
  // The euro sign is a byte where Windows-1252 differs from Latin-1, so the round trip checks the
  // table and not a plain byte widening.
  EXPECT_EQ(Cp1252ToUtf8("\x80\xE4"), "\xE2\x82\xAC\xC3\xA4");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA4"), "\x80\xE4");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");       // a CJK character
  EXPECT_EQ(Utf8ToCp1252("\xC3"), "\xC3");            // broken UTF-8 kept as bytes
  // Overlong and out-of-range forms stay bytes: no hidden line feed or quote.
  EXPECT_EQ(Utf8ToCp1252("a\xC0\x8A" "b"), "a\xC0?b");
  EXPECT_EQ(Utf8ToCp1252("\xE0\x80\xA2"), "\xE0?\xA2");
  EXPECT_EQ(Utf8ToCp1252("\xF8\x80\x80\x8A"), "\xF8???");
  // Latin-1 maps each byte to the code point of the same value.
  EXPECT_EQ(Latin1ToUtf8("\xFC"), "\xC3\xBC");
}

TEST(AddressField, ReadsPartsLikeTheField) {
  const std::pair<const char*, const char*> cases[] = {
      {"192.168.001.001", "192.168.1.1"}, {"10.0.5", "10.0.5.0"}, {"", "0.0.0.0"},
      {" 7.x.-3.300", "7.0.0.255"},       {"1.2.3.4.5", "1.2.3.4"}};
  // Each part is read as the field reads it: leading blanks and zeros dropped, missing parts
  // filled with 0, a non-number or negative part read as 0, a part above 255 held at 255, and
  // parts past the fourth ignored.
  for (auto [in, out] : cases) EXPECT_EQ(AddressFieldText(in), out) << in;
}

TEST(OsName, WindowsTable) {
  using F = WindowsVersion::Family;
  struct Case {
    WindowsVersion v;
    const char* name;
  };
  // NT 5.2 and 6.x are split by the server flag, while Win9x rows are told apart by minor number;
  // a version the table lacks and an unread version both give the future name.
  const Case cases[] = {
      {{true, F::Nt, 3, 51}, "Windows_NT3_51"},      {{true, F::Win9x, 4, 0}, "Windows_95"},
      {{true, F::Nt, 4, 0}, "Windows_NT_4"},         {{true, F::Win9x, 4, 10}, "Windows_98"},
      {{true, F::Win9x, 4, 90}, "Windows_ME"},       {{true, F::Nt, 5, 0}, "Windows_2000"},
      {{true, F::Nt, 5, 1}, "Windows_XP"},           {{true, F::Nt, 5, 2, false}, "Windows_XP"},
      {{true, F::Nt, 5, 2, true}, "Windows_Server_2003"}, {{true, F::Nt, 6, 0, false}, "Windows_Vista"},
      {{true, F::Nt, 6, 1, true}, "Windows_Server_2008"}, {{true, F::Nt, 6, 1, false}, "Windows_7"},
      {{true, F::Nt, 6, 2, false}, "Windows_Future"},     {{false}, "Windows_Future"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsName(c.v), c.name);
}

TEST(Worker, StopEndsAWaitingWorkerAndAcceptsEndedOnes) {
  std::atomic<bool> touched{false};
  // The wait's condition never turns true, so the worker can leave only through the stop token;
  // touched stays false only if it left that way.
  Worker w = Worker::Start([&](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, stop, [] { return false; });
    if (!stop.stop_requested()) touched = true;
  });
  // Stop returns true for a waiting worker, again on a second call, and on a default-constructed
  // worker.
  EXPECT_TRUE(w.Stop());
  EXPECT_FALSE(touched);
  EXPECT_TRUE(w.Stop());  // already ended
  Worker empty;
  EXPECT_TRUE(empty.Stop());
}

}  // namespace
}  // namespace velmora
