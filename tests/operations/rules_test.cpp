// The text and byte rules of the file operations, on bytes in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file.h"
#include "operations/dev_id_key.h"
#include "operations/genre_line.h"
#include "operations/job_records.h"
#include "operations/network_file_name.h"
#include "operations/pizarro_scan.h"

namespace velmora {
namespace {

using test::MemoryFile;
using namespace std::string_literals;

// The cases show how a song is found. Leading and trailing spaces are trimmed but tabs are not.
// "data" must then begin at 1-based position 3 or 4, and the text shown runs from there to one
// byte before the end. "abcdata.mp3x" has "data" at 4 and shows "data.mp3".
TEST(JobSongRule, RecordsOfTheWorkedExampleAndItsEdges) {
  struct Case {
    std::string record;
    std::optional<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"\x01/data/music/Artist/Title.mp3\x02", "data/music/Artist/Title.mp3"},
      {"  /xdata1", "data"},        // blanks go first; shown text ends one early
      {"/data", std::nullopt},      // "data" at 2
      {"abdata", "dat"},            // six characters: the last one is not shown
      {"abcdata.mp3x", "data.mp3"}, // at 4
      {"\t/data/x", "data/"},       // a tab is not trimmed and does shift
      {"xxxxxdata", std::nullopt},  // only at 6
      {"  ab Data  ", std::nullopt},  // case-sensitive
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"z", std::nullopt},
      {"abdat", std::nullopt},
      {"abdatadata ", "datadat"},    // position 3 wins, trailing blank trimmed first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    // The rule gives nullopt when no song is found, so the presence of a value is compared before
    // its text.
    auto shown = SongText(c.record);
    ASSERT_EQ(shown.has_value(), c.shown.has_value());
    if (shown) {
      EXPECT_EQ(*shown, *c.shown);
    }
  }
}

TEST(JobSongRule, StreamedFileSplitsAtZeroBytesAndStaysBounded) {
  // Records split by NUL, CR and LF; line ends land at every SSE lane offset.
  std::string db;
  int expected = 0;
  for (int i = 0; i < 200; ++i) {
    // There are i % 17 filler 'z' bytes, from none up to 16, and the endings cycle through NUL,
    // CRLF and LF. Filler records never contain "data", so only song records count.
    db += std::string(static_cast<size_t>(i % 17), 'z') + (i % 3 == 0 ? "\0"s : i % 3 == 1 ? "\r\n"s : "\n"s);
    db += "\x01/data/song" + std::to_string(i) + ".mp3\x02" + "\0"s;
    ++expected;
  }
  // One huge binary record without any line end: judged on its start only.
  db += "\x01/data" + std::string(3 * 1024 * 1024, 'x');
  ++expected;
  MemoryFile file(db, 4000);
  std::vector<std::string> songs;
  size_t longest = 0;
  long long count = AnalyseJobRecords(file, [&](std::string_view s) {
    // Only the first 40 bytes are stored, so the 3 MiB record is not copied. longest still
    // measures the full view handed to the callback.
    songs.emplace_back(s.substr(0, 40));
    longest = std::max(longest, s.size());
  });
  // 200 song records plus the huge one make 201, and the count equals the number of callbacks.
  EXPECT_EQ(count, expected);
  EXPECT_EQ(songs.front(), "data/song0.mp3");
  // songs[199] is song199, so none of the 200 filler records between the songs produced a song.
  EXPECT_EQ(songs[199], "data/song199.mp3");
  EXPECT_LT(longest, kMaxJobRecord);
}

TEST(JobSongRule, EmptyFileHasNoSongs) {
  MemoryFile file("");
  // FAIL() inside the callback fails the test if an empty file yields any record at all.
  EXPECT_EQ(AnalyseJobRecords(file, [](std::string_view) { FAIL(); }), 0);
}

// Commented-out entries still parse, and a trailing comment is ignored. In these cases only lines
// holding name= give a row. With keywords or the closing quote missing, the row takes the exact
// odd values listed.
TEST(GenreLineRule, PositionsAndMissingParts) {
  struct Case {
    std::string line;
    std::optional<GenreEntry> row;
  };
  const std::vector<Case> cases = {
      {"\t<ENTRY name=\"Abacus\" keywords=\"&amp;search=abacus\"/>", GenreEntry{"Abacus", "&amp;search=abacus"}},
      {"\t<ENTRY name=\"Jazz\" keywords=\"jazz&amp;genre=jazz\"/> <!-- x -->", GenreEntry{"Jazz", "jazz&amp;genre=jazz"}},
      {"<!-- <ENTRY name=\"Old\" keywords=\"old\"/> -->", GenreEntry{"Old", "old"}},
      {"\t<ENTRY name=\"NoKeys\"/>", GenreEntry{"", "me=\"NoKeys"}},  // K = 0: keywords from 11 to E - 1
      {"\t<ENTRY name=\"Open\" keywords=\"rest of line", GenreEntry{"Open", ""}},  // E = 0
      {"name=", GenreEntry{"", ""}},
      {"\t<GENRES type=\"webradio\">", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseGenreLine(c.line), c.row);
  }
  // The end tag counts even after an entry on the same line, but "</GENRE>" without the S does
  // not.
  EXPECT_TRUE(IsGenreListEnd("<ENTRY name=\"x\" keywords=\"y\"/></GENRES>"));
  EXPECT_FALSE(IsGenreListEnd("</GENRE>"));
}

// The name of 1 << 20 = 1,048,576 bytes comes back whole, and the keywords after it are still
// found.
TEST(GenreLineRule, MegabyteLineIsCutNotCrashing) {
  std::string line = "\t<ENTRY name=\"" + std::string(1 << 20, 'n') + "\" keywords=\"k\"/>";
  auto row = ParseGenreLine(line);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name.size(), size_t{1} << 20);
  EXPECT_EQ(row->keywords, "k");
}

TEST(NetworkFileName, SuffixRule) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"network", "network.config"},
      {"/home/u/mynetconfig", "/home/u/mynetconfig"},
      {"x.CONFIG", "x.CONFIG.config"},
      {"a.config", "a.config"},
      {"", ".config"},
  };
  // An empty name still gets the suffix, giving ".config".
  for (const auto& [in, out] : cases) EXPECT_EQ(NetworkConfigFileName(in), out) << in;
}

// A key is always 16 characters: shorter answers are padded with '#' and longer ones are cut. Only
// letters and digits pass as plain answers, while quote, $, @, semicolon, newline, space and
// backslash are refused. An empty answer passes and becomes 16 '#'.
TEST(DevIdKey, NewKeyRule) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"abc", "abc#############"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
      {"", "################"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NewDevIdKey(in), out) << in;
  EXPECT_TRUE(IsPlainDevIdAnswer("abc123XYZ"));
  EXPECT_TRUE(IsPlainDevIdAnswer(""));
  for (std::string bad : {"a\"b", "a$b", "a@b", "a;b", "a\nb", "a b", "a\\b"}) EXPECT_FALSE(IsPlainDevIdAnswer(bad)) << bad;
}

// Writing the key replaces only the 16 bytes after the marker and its quote. The quotes, the CRLF
// line ends and the file size stay as they were.
TEST(DevIdKey, EditInPlaceKeepsQuotesAndLineEnds) {
  std::string cgi = "#! /usr/local/bin/perl -w\r\nmy $DEV_ID=\"0123456789abcdef\";\r\nprint;\r\n";
  auto marker = FindDevIdMarker(cgi);
  ASSERT_TRUE(marker);
  EXPECT_EQ(CurrentDevIdKey(cgi, *marker), "0123456789abcdef");
  std::string before = cgi;
  WriteDevIdKey(cgi, *marker, NewDevIdKey("abc"));
  EXPECT_EQ(cgi.size(), before.size());
  std::string expected = before;
  expected.replace(*marker + 8, 16, "abc#############");
  EXPECT_EQ(cgi, expected);
}

TEST(DevIdKey, MarkerMustLeaveRoomForTheKey) {
  EXPECT_FALSE(FindDevIdMarker("no marker here at all, none"));
  // A marker is found only if 25 bytes follow from it: 7 marker + 1 quote + 16 key + 1 quote. This
  // text has 24.
  EXPECT_FALSE(FindDevIdMarker("DEV_ID=\"0123456789abcde"));   // 24 bytes from the marker on
  EXPECT_TRUE(FindDevIdMarker("DEV_ID=\"0123456789abcdef\""));  // exactly 25
  std::string withZero = "DEV_ID=\"abc\0\0\0\0\0\0\0\0\0\0\0\0\0\"x"s;
  // Reading the key stops at the first zero byte, so "abc" followed by zeros reads as "abc".
  EXPECT_EQ(CurrentDevIdKey(withZero, *FindDevIdMarker(withZero)), "abc");
}

// --- the pizarro scan ---

const PizarroPattern kOld = MakePizarroPattern("//www.example-a.com");
// Both patterns are 26 bytes: the reference, zero bytes, then "?id". The counts are 19 + 4 + 3 and
// 18 + 5 + 3.
const PizarroPattern kNew = MakePizarroPattern("//yp.example-b.com");

// Byte i is (i * 131) % 251, so every byte stays below 251 and the initial fill is fully
// overwritten. The patterns are then written at their offsets in list order.
std::string Program(size_t size, std::initializer_list<std::pair<size_t, const PizarroPattern*>> at) {
  std::string bytes(size, '\x7f');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) % 251);
  for (auto [offset, pattern] : at) bytes.replace(offset, pattern->size(), pattern->data(), pattern->size());
  return bytes;
}

struct Scan {
  PizarroScanResult result;
  std::vector<std::pair<PizarroFinding, std::int64_t>> findings;
};

// Every finding is collected with its offset through the first callback. The second member of the
// callback argument is left empty.
Scan RunScan(MemoryFile& file) {
  Scan scan;
  scan.result = ScanAndPatchPizarro(file, kOld, kNew,
                                    {[&](PizarroFinding f, std::int64_t o) { scan.findings.emplace_back(f, o); }, {}});
  return scan;
}

TEST(PizarroScan, PatternBytesAreReferenceZerosAndQuery) {
  std::string bytes(kOld.data(), kOld.size());
  EXPECT_EQ(bytes, "//www.example-a.com\0\0\0\0?id"s);
  EXPECT_EQ(std::string(kNew.data(), kNew.size()), "//yp.example-b.com\0\0\0\0\0?id"s);
}

// 4096 - 26 ends on the first block's last byte, 4096 - 13 crosses the boundary, and 2 * 4096 - 1
// starts on the second block's last byte. 3 * 4096 - 26 ends the file exactly when the size is 3 *
// 4096.
TEST(PizarroScan, FindsThePatternWhereverItLies) {
  // Inside a block, ending at a block's last byte, across a boundary, at the
  // very end, in a file that is an exact multiple of the block size.
  for (size_t offset : std::vector<size_t>{100, 4096 - 26, 4096 - 13, 4096 * 2 - 1, 0, 3 * 4096 - 26}) {
    for (size_t size : {size_t{3 * 4096}, size_t{3 * 4096 + 77}}) {
      SCOPED_TRACE("offset " + std::to_string(offset) + " size " + std::to_string(size));
      MemoryFile file(Program(size, {{offset, &kOld}}));
      std::string before = file.bytes;
      Scan scan = RunScan(file);
      EXPECT_FALSE(scan.result.failed);
      EXPECT_EQ(scan.result.replaced, 1);
      ASSERT_EQ(scan.findings.size(), 2u);
      // Each hit is reported twice at the same offset: first as found unpatched, then as patched.
      EXPECT_EQ(scan.findings[0], std::make_pair(PizarroFinding::Unpatched, std::int64_t(offset)));
      EXPECT_EQ(scan.findings[1], std::make_pair(PizarroFinding::Patched, std::int64_t(offset)));
      std::string expected = before;
      expected.replace(offset, 26, kNew.data(), 26);
      EXPECT_EQ(file.bytes, expected);

      // The second run finds the new pattern and writes nothing.
      file.writes = 0;
      Scan again = RunScan(file);
      EXPECT_EQ(again.result.alreadyPatched, 1);
      EXPECT_EQ(again.result.replaced, 0);
      EXPECT_EQ(file.writes, 0);
      EXPECT_EQ(file.bytes, expected);
    }
  }
}

TEST(PizarroScan, ReportsEveryOccurrenceInFileOrder) {
  // The patterns are placed out of order, yet findings come back by offset: 50, 4090, 9000. The
  // new pattern at 9000 is only reported and is not rewritten.
  MemoryFile file(Program(20000, {{9000, &kNew}, {50, &kOld}, {4090, &kOld}}), 1000);
  Scan scan = RunScan(file);
  std::vector<std::pair<PizarroFinding, std::int64_t>> expected = {
      {PizarroFinding::Unpatched, 50},   {PizarroFinding::Patched, 50},  {PizarroFinding::Unpatched, 4090},
      {PizarroFinding::Patched, 4090},   {PizarroFinding::AlreadyPatched, 9000}};
  EXPECT_EQ(scan.findings, expected);
}

TEST(PizarroScan, EmptyShortAndUnwritableFiles) {
  MemoryFile empty("");
  EXPECT_TRUE(RunScan(empty).findings.empty());
  // 25 bytes is one short of a pattern, so neither an empty file nor this one yields a finding.
  MemoryFile shortFile(std::string(kOld.data(), 25));
  EXPECT_TRUE(RunScan(shortFile).findings.empty());

  MemoryFile readOnly(Program(5000, {{10, &kOld}}));
  // With failed writes the scan reports failure, and its last finding says the write failed.
  readOnly.failWrites = true;
  Scan scan = RunScan(readOnly);
  EXPECT_TRUE(scan.result.failed);
  EXPECT_EQ(scan.findings.back().first, PizarroFinding::WriteFailed);
}

}  // namespace
}  // namespace velmora
