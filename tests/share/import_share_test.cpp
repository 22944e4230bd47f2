/*
 * Checks how share paths are built and parsed, and how ShareLineReader splits bytes into lines.
 * Built paths have the form \\host\import\name. ParseSharePath accepts only a well-formed host and
 * names that stay inside the import share. The reader is fed by MemoryFile, and the block size
 * passed to the reader limits each read, so line ends that fall across read boundaries get tested.
 * Lines runs both ReadLine and ReadLineView over the same bytes and requires that they agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/share_unc.h"
#include "share/import_share.h"

namespace velmora {
namespace {

TEST(ShareRule, BuildsPathsFromTheAddressAsGiven) {
  // The root path ends in a backslash, and each path inside the share adds its names after
  // "import\", using backslashes only.
  EXPECT_EQ(ShareRoot("192.168.1.20"), "\\\\192.168.1.20\\import\\");
  EXPECT_EQ(SharePath("10.0.0.7", "Job.db"), "\\\\10.0.0.7\\import\\Job.db");
  EXPECT_EQ(ShoutduckPath("10.0.0.7", "shoutduck.bak"), "\\\\10.0.0.7\\import\\Shoutduck\\shoutduck.bak");
  // Not validated here: ShareFs refuses it.
  EXPECT_EQ(ShareRoot("../x"), "\\\\../x\\import\\");
}

TEST(ShareRule, ParsesOnlySafeShareFilePaths) {
  struct Case {
    std::string path;
    bool ok;
    std::string host;
    std::vector<std::string> names;
  };
  // The share name matches regardless of case ("IMPORT"), doubled backslashes collapse, and
  // forward slashes after the share name also separate names. A host is refused if it is empty,
  // contains a slash, a colon or a blank, starts with '-', or has an empty label as in "1.2..3".
  // Names are refused if they are "." or "..", if the last name is empty, or if they contain a
  // NUL. The explicit length 22 keeps the NUL and the "b" after it in the string.
  const std::vector<Case> cases = {
      {"\\\\192.168.1.20\\import\\Job.db", true, "192.168.1.20", {"Job.db"}},
      {"\\\\appliance-2\\IMPORT\\Shoutduck\\x", true, "appliance-2", {"Shoutduck", "x"}},
      {"\\\\127.0.0.1\\import\\a\\\\b", true, "127.0.0.1", {"a", "b"}},
      {"\\\\127.0.0.1\\import/Shoutduck/x", true, "127.0.0.1", {"Shoutduck", "x"}},
      {"C:\\Velmora\\Job.db", false, "", {}},
      {"/tmp/Job.db", false, "", {}},
      {"\\\\\\import\\x", false, "", {}},               // empty address
      {"\\\\..\\import\\x", false, "", {}},             // address ".."
      {"\\\\a/..\\import\\x", false, "", {}},           // slash in the address
      {"\\\\a:445\\import\\x", false, "", {}},          // port in the address
      {"\\\\a b\\import\\x", false, "", {}},            // blank in the address
      {"\\\\-a\\import\\x", false, "", {}},
      {"\\\\1.2..3\\import\\x", false, "", {}},
      {"\\\\127.0.0.1\\record\\x", false, "", {}},      // another share
      {"\\\\127.0.0.1\\import\\", false, "", {}},       // the root, not a file
      {"\\\\127.0.0.1\\import\\Shoutduck\\", false, "", {}},
      {"\\\\127.0.0.1\\import\\..\\x", false, "", {}},
      {"\\\\127.0.0.1\\import\\a\\..\\..\\x", false, "", {}},
      {"\\\\127.0.0.1\\import\\.", false, "", {}},
      {std::string("\\\\127.0.0.1\\import\\a\0b", 22), false, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto parsed = ParseSharePath(c.path);
    ASSERT_EQ(parsed.has_value(), c.ok);
    // Host and names are compared only for paths that were accepted.
    if (!c.ok) continue;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->names, c.names);
  }
}

// Hands out a byte string in reads of at most `step` bytes.
class MemoryFile : public FileHandle {
 public:
  // step caps every read no matter what size the caller asks for.
  MemoryFile(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  // Returns the smallest of the requested size, step_ and the bytes left, so it returns 0 once the
  // end is reached. reads counts every call, including that last one.
  std::int64_t Read(void* buffer, size_t size) override {
    ++reads;
    size_t n = std::min({size, step_, bytes_.size() - pos_});
    bytes_.copy(static_cast<char*>(buffer), n, pos_);
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }
  // The file is read-only: writes report -1 and seeking fails.
  std::int64_t Write(const void*, size_t) override { return -1; }
  bool Seek(std::int64_t) override { return false; }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool Close() override { return true; }
  int reads = 0;

 private:
  std::string bytes_;
  size_t pos_ = 0;
  size_t step_;
};

std::vector<std::string> Lines(const std::string& bytes, size_t blockSize) {
  // The file's step of 1 MiB is larger than any block size used here, so blockSize alone decides
  // how much each reader read takes.
  MemoryFile file(bytes, 1 << 20);
  ShareLineReader reader(file, blockSize);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  // The copy-free reading gives the same lines.
  MemoryFile again(bytes, 1 << 20);
  ShareLineReader viewer(again, blockSize);
  std::vector<std::string> viewed;
  while (!viewer.AtEnd()) viewed.emplace_back(viewer.ReadLineView());
  EXPECT_EQ(viewed, lines);
  return lines;
}

TEST(ShareLineReader, SplitsAtEveryLineEndKind) {
  using L = std::vector<std::string>;
  struct Case {
    std::string bytes;
    L lines;
  };
  // CR LF, a lone CR, a lone LF and a NUL each end a line. "a\n\r\nb" is LF, then CR LF, which
  // gives one empty line between "a" and "b". An empty input gives no lines at all, while "\n"
  // gives one empty line.
  const std::vector<Case> cases = {
      {std::string("ab\r\nc\0d", 7), L{"ab", "c", "d"}},
      {"a\rb", L{"a", "b"}},                        // CR then another byte: that byte starts the next line
      {"a\r\rb", L{"a", "", "b"}},
      {"a\n\r\nb", L{"a", "", "b"}},
      {std::string("a\0\0b", 4), L{"a", "", "b"}},  // two zero bytes: an empty line
      {"a\n", L{"a"}},                              // a final line end adds no empty line
      {"a\r\n", L{"a"}},
      {"a\r", L{"a"}},
      {"\n", L{""}},
      {"", L{}},
      {"one\ntwo", L{"one", "two"}},
  };
  // Block sizes that split CR LF pairs and lines across reads.
  for (size_t blockSize : {1, 2, 3, 64 * 1024}) {
    for (const auto& c : cases) {
      // The trace shows only the size of the bytes, since they may contain NUL and CR.
      SCOPED_TRACE("block " + std::to_string(blockSize) + ", bytes of size " + std::to_string(c.bytes.size()));
      EXPECT_EQ(Lines(c.bytes, blockSize), c.lines);
    }
  }
}

TEST(ShareLineReader, ReadsInBlocksNotBytes) {
  std::string text;
  // Each line is "line N\r\n", 8 to 11 bytes long. 10*8 + 90*9 + 900*10 + 9000*11 = 108890 bytes
  // in total.
  for (int i = 0; i < 10000; ++i) text += "line " + std::to_string(i) + "\r\n";
  MemoryFile file(text, 1 << 20);
  ShareLineReader reader(file);
  int count = 0;
  while (!reader.AtEnd()) {
    EXPECT_EQ(reader.ReadLine(), "line " + std::to_string(count));
    ++count;
  }
  EXPECT_EQ(count, 10000);
  // 108890 / 65536 = 1, so the limit is 3 reads. With 64 KiB blocks that is one read of 65536
  // bytes, one of 43354 bytes and one that returns 0 at the end. Reading byte by byte would go far
  // past this.
  EXPECT_LE(file.reads, static_cast<int>(text.size() / (64 * 1024)) + 2);
}

}  // namespace
}  // namespace velmora
