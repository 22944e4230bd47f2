// The data transmission test: the test file, fingerprints, tally lines after
// good and bad passes, restart, and the close leaving nothing behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <set>

#include "app/dispatch.h"
#include "diagnostics/file_fingerprint.h"
#include "diagnostics/transfer_test.h"
#include "diagnostics_fixture.h"
#include "platform/share_local.h"
#include "support/run_program.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

TEST(TransferTestFile, ExactSizeAndPatternPositions) {
  TempDir dir;
  ASSERT_TRUE(WriteTestFile(dir / "Test.dat"));
  const std::string content = ReadFile(dir / "Test.dat");
  // The checks fit blocks of 103 characters, twelve copies of the 8-character pattern plus its
  // first seven characters; 10,300,000 / 103 = 100,000 blocks, so the file ends on the short
  // piece.
  ASSERT_EQ(content.size(), 10'300'000u);
  EXPECT_EQ(content.substr(0, 16), "A5A51F1FA5A51F1F");
  EXPECT_EQ(content.substr(96, 7), "A5A51F1");
  EXPECT_EQ(content.substr(103, 8), "A5A51F1F");
  EXPECT_EQ(content.substr(content.size() - 7), "A5A51F1");

  // The fingerprint must equal zlib's CRC-32 of the whole file; a missing file gives none.
  const auto expected = crc32(0L, reinterpret_cast<const Bytef*>(content.data()), content.size());
  EXPECT_EQ(FileFingerprint(dir / "Test.dat"), static_cast<std::uint32_t>(expected));
  EXPECT_EQ(FileFingerprint(dir / "missing.dat"), std::nullopt);
}

TEST(TransferTestTally, MegabytesAreTruncated) {
  struct Case {
    TransferTally tally;
    const char* line;
  };
  // The last field is divided by 1024 and truncated: 20118 / 1024 = 19.65 → 19; 200000 × 20118 =
  // 4,023,600,000 needs 64 bits and gives 3,929,296.
  const Case cases[] = {
      {{1, 1, 0, 20118}, "Durchlauf: 1 | Gut: 1 | Schlecht: 0 | Transferierte Daten in MByte: 19"},
      {{2, 2, 0, 40236}, "Durchlauf: 2 | Gut: 2 | Schlecht: 0 | Transferierte Daten in MByte: 39"},
      {{1, 0, 1, 0}, "Durchlauf: 1 | Gut: 0 | Schlecht: 1 | Transferierte Daten in MByte: 0"},
      {{200000, 200000, 0, 200000LL * 20118}, "Durchlauf: 200000 | Gut: 200000 | Schlecht: 0 | "
                                              "Transferierte Daten in MByte: 3929296"},
  };
  for (const auto& c : cases) EXPECT_EQ(TallyLine(c.tally), c.line);
}

// The local folder share, damaging the share copy before chosen moves back.
class DamagingShare final : public ShareFs {
 public:
  explicit DamagingShare(fs::path root) : inner_(MakeLocalFolderShareFs(std::move(root))) {}
  std::set<int> damagedMoves;  // 1 = the first move
  std::unique_ptr<FileHandle> Open(const std::string& p, OpenMode m) override { return inner_->Open(p, m); }
  std::int64_t Size(const std::string& p) override { return inner_->Size(p); }
  bool Copy(const std::string& a, const std::string& b) override { return inner_->Copy(a, b); }
  bool Delete(const std::string& p) override { return inner_->Delete(p); }
  bool Move(const std::string& from, const std::string& to) override {
    // Every move advances the count, damaged or not, so the numbers in damagedMoves count all
    // moves.
    if (damagedMoves.count(++moves_)) {
      if (auto f = inner_->Open(from, OpenMode::ReadWrite)) {
        // Overwriting one byte at offset 5000 keeps the size but changes the fingerprint, so the
        // comparison must report a difference.
        f->Seek(5000);
        f->Write("X", 1);
        f->Close();
      }
    }
    return inner_->Move(from, to);
  }

 private:
  std::unique_ptr<ShareFs> inner_;
  std::atomic<int> moves_{0};
};

struct Transfer : DiagnosticsHarness {
  Transfer() : share(shareDir.path()) {
    app.share = &share;
    app.state.deviceIp.set("127.0.0.1");
  }
  // The worker uses the share below, which goes before the harness.
  ~Transfer() { app.state.transferTestThread.Stop(); }
  void Start() { StartTransferTest(app, timing); }
  bool TextHas(const std::string& line) {
    return Eventually([&] { return ui.Text(ids::kTransferText).find(line) != std::string::npos; });
  }
  // Collects every name starting with "Test" in the program folder and the share, the only files a
  // run may leave.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& d : {dir.path(), shareDir.path()})
      for (const auto& e : fs::directory_iterator(d))
        if (e.path().filename().string().starts_with("Test")) names.push_back(e.path().string());
    return names;
  }
  TempDir shareDir;
  DamagingShare share;
  // A short pause between steps and none on close keep passes fast.
  TransferTestTiming timing{.pause = std::chrono::milliseconds(5), .closePause = std::chrono::milliseconds(0)};
};

TEST(TransferTestRun, GoodThenBadPassAndCloseLeavesNothing) {
  Transfer t;
  // The second move belongs to pass 2, so pass 1 is good and pass 2 bad.
  t.share.damagedMoves = {2};
  t.Start();
  ASSERT_TRUE(t.TextHas("Durchlauf: 2 |"));
  // The close must remove the test files from both folders even right after a pass.
  CloseTransferTest(t.app, t.timing);
  EXPECT_FALSE(t.ui.IsWindowOpen(ids::kTransferWindow));
  EXPECT_FALSE(t.app.state.transferTestThread.Running());
  EXPECT_TRUE(t.Leftovers().empty()) << t.Leftovers().front();
}

TEST(TransferTestRun, MessagesOfAGoodAndABadPassInOrder) {
  Transfer t;
  t.share.damagedMoves = {2};
  t.Start();
  ASSERT_TRUE(t.TextHas("Durchlauf: 2 |"));
  // Stopping freezes the text, so the first two passes can be compared exactly.
  t.app.state.transferTestThread.Stop();
  const std::string pass1 =
      "Datei wird erstellt\n"
      "Datei wird vom PC zum HF kopiert\nDatei wurde kopiert\nDatei wird vom HF zum PC kopiert\n"
      "Datei wurde kopiert\nDie Dateien werden nun verglichen\n"
      "Die Dateien sind gleich > Übertragung war fehlerfrei\n"
      "Durchlauf: 1 | Gut: 1 | Schlecht: 0 | Transferierte Daten in MByte: 19\n";
  // Pass 2 reuses the file made in pass 1, and its bad result adds no transferred data, so MBytes
  // stays 19.
  const std::string pass2 =
      "Datei wird vom PC zum HF kopiert\nDatei wurde kopiert\nDatei wird vom HF zum PC kopiert\n"
      "Datei wurde kopiert\nDie Dateien werden nun verglichen\n"
      "Die Dateien sind ungleich > Übertragung war fehlerhaft\n"
      "Durchlauf: 2 | Gut: 1 | Schlecht: 1 | Transferierte Daten in MByte: 19";
  EXPECT_EQ(t.ui.Text(ids::kTransferText).substr(0, pass1.size() + pass2.size()), pass1 + pass2);
  EXPECT_EQ(t.app.state.outputView, ids::kTransferText);
  // The window title follows the harness language, English, while the pass messages stay German.
  t.ui.Read([](const ModelData& d) { EXPECT_EQ(d.windows.at(ids::kTransferWindow).spec.title, "Data transfer "); });
  EXPECT_FALSE(fs::exists(t.dir / "Test1.dat"));  // each pass deletes its returned copy
}

TEST(TransferTestRun, UnreachableShareOrMissingTestFileNeverCountsAsGood) {
  {
    Transfer t;
    // Without a share no copy can succeed, and the pass must count as bad with no data.
    t.app.share = nullptr;
    t.Start();
    EXPECT_TRUE(t.TextHas("Durchlauf: 1 | Gut: 0 | Schlecht: 1 | Transferierte Daten in MByte: 0"));
  }
  {
    // A folder where the test file should be: it cannot be written, and the
    // failed copies leave nothing to compare.
    Transfer t;
    // A directory at the test file's path stops the file from being written.
    fs::create_directories(t.dir / "Test.dat" / "keep");
    t.Start();
    EXPECT_TRUE(t.TextHas("Durchlauf: 1 | Gut: 0 | Schlecht: 1 | Transferierte Daten in MByte: 0"));
  }
}

TEST(TransferTestRun, RestartWhileRunningStartsOverAndCloseDuringAPauseIsPrompt) {
  Transfer t;
  t.Start();
  ASSERT_TRUE(t.TextHas("Durchlauf: 2 |"));
  // The next run stops in its first pause after the copy back starts and never reaches a tally
  // line.
  t.timing.pause = std::chrono::seconds(1000);  // the next run waits in its first pause
  t.Start();
  ASSERT_TRUE(t.TextHas("Datei wird vom HF zum PC kopiert"));
  // The restart emptied the text, so no earlier tally line may remain.
  EXPECT_EQ(t.ui.Text(ids::kTransferText).find("Durchlauf"), std::string::npos);
  Dispatch(t.app, {EventKind::Close, ids::kTransferWindow});  // returns although the pause is long
  EXPECT_FALSE(t.app.state.transferTestThread.Running());
  EXPECT_TRUE(t.Leftovers().empty());
}

// Through the program with a local folder as the share: one real pass with
// its one-second pauses, then the close.
TEST(TransferTestProgram, OnePassThroughAShareFolderAndACleanClose) {
  TempDir dir, share;
  WriteFile(dir / "Velmora.ini", "[Startwerte]\r\nIP Adresse = 127.0.0.1\r\nSprache = English\r\n");
  // Uses a plain folder as the share and waits for the first good tally line before dumping and
  // closing window 5.
  auto run = RunHeadless(dir.path(),
                         "menu 402\nwait-text 30 Durchlauf: 1 | Gut: 1 15000\ndump window 5\nclose 5\nquit\n",
                         {"--share-dir", share.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The window must close exactly once.
  EXPECT_EQ(run.Records("window: close 5").size(), 1u);
  std::vector<std::string> left;
  for (const auto& d : {dir.path(), share.path()})
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename().string().starts_with("Test")) left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace velmora::test
