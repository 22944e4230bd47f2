/*
 * Runs a looping transfer check in its own window. StartTransferTest stops any earlier worker,
 * opens the window, writes the local test file and starts a worker thread that runs RunPasses
 * until a stop is requested. Each pass copies the test file to the share, moves that copy back
 * beside it, compares the two by fingerprint, deletes the returned copy and prints a tally. A pass
 * pauses before the move, before the comparison and after the tally. CloseTransferTest stops the
 * worker before deleting any file, so the loop and the cleanup never work on the files at the same
 * time.
 */
#include "diagnostics/transfer_test.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/app.h"
#include "diagnostics/file_fingerprint.h"
#include "diagnostics/stoppable_pause.h"
#include "share/import_share.h"
#include "ui/ids.h"

namespace velmora {
namespace {

constexpr std::string_view kPattern =
    "A5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1FA5A51F1";
// 100,000 copies of these 103 bytes make the 10,300,000-byte test file (kTestFileSize).
static_assert(kPattern.size() == 103);
constexpr int kPatternCount = 100'000;
// Added once per good pass; TallyLine shows the sum divided by 1024 with the remainder dropped, so
// 3 good passes (60354) show as 58 MByte.
constexpr std::int64_t kKbPerGoodPass = 20118;
// A transfer in progress is finished before the close deletes anything; the
// share bounds each of its requests, so this is only a last resort.
constexpr std::chrono::seconds kStopBound{60};

// The progress messages are German in both languages.
constexpr char kCreating[] = "Datei wird erstellt";
constexpr char kCopyingOut[] = "Datei wird vom PC zum HF kopiert";
constexpr char kCopied[] = "Datei wurde kopiert";
constexpr char kCopyingBack[] = "Datei wird vom HF zum PC kopiert";
constexpr char kComparing[] = "Die Dateien werden nun verglichen";
constexpr char kEqual[] = "Die Dateien sind gleich > Übertragung war fehlerfrei";
constexpr char kDifferent[] = "Die Dateien sind ungleich > Übertragung war fehlerhaft";

// The three locations of one pass: the local test file, the local returned copy, and the copy's
// path on the device's share.
struct TransferFiles {
  std::filesystem::path testFile;
  std::filesystem::path returnedCopy;
  std::string shareCopy;
};

TransferFiles FilesOf(App& app) {
  const auto dir = app.os.ProgramDirectory();
  // Built from the device address at the moment of the call, so RunPasses reads it once when the
  // worker starts and CloseTransferTest reads it again.
  return {dir / kTestFileName, dir / kCopyFileName, SharePath(app.state.deviceIp.get(), kCopyFileName)};
}

void AppendLine(App& app, std::string_view line) {
  // Each line starts with a line feed because the first text, kCreating, is appended without one.
  app.ui.AppendText(ids::kTransferText, "\n" + std::string(line));
  app.ui.ScrollToEnd(ids::kTransferText);
}

// Errors are ignored, since a missing file is an expected case, for example the returned copy
// after a failed move.
void RemoveLocal(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

void RunPasses(App& app, TransferTestTiming timing, std::stop_token stop) {
  const TransferFiles files = FilesOf(app);
  ShareFs* share = app.share;
  TransferTally tally;
  // Each step first checks for a stop, so after the stop nothing is touched.
  auto say = [&](std::string_view line) {
    if (stop.stop_requested()) return false;
    AppendLine(app, line);
    return true;
  };
  // Every pause returns false as soon as a stop is requested, so the loop leaves mid-pass instead
  // of finishing the whole pass.
  auto pause = [&] { return StoppablePause(stop, timing.pause); };
  while (true) {
    if (!say(kCopyingOut)) return;
    // With no share, the copy and the move are skipped but the messages still run, so the
    // comparison finds no fresh returned copy.
    if (share) share->Copy(files.testFile.string(), files.shareCopy);
    if (!say(kCopied) || !say(kCopyingBack) || !pause()) return;
    // A move, not a copy, so the share holds no copy between passes.
    if (share) share->Move(files.shareCopy, files.returnedCopy.string());
    if (!say(kCopied) || !say(kComparing)) return;
    ++tally.passes;
    if (!pause()) return;
    // Two missing files both count as 0; that is no transfer, so no match.
    const auto sent = FileFingerprint(files.testFile), returned = FileFingerprint(files.returnedCopy);
    const bool equal = sent && returned && *sent == *returned;
    if (equal) {
      if (!say(kEqual)) return;
      tally.transferredKb += kKbPerGoodPass;
      ++tally.good;
    } else {
      ++tally.bad;
      if (!say(kDifferent)) return;
    }
    // Deleted on every pass, so a later failed move cannot leave this pass's copy behind to
    // compare as good.
    RemoveLocal(files.returnedCopy);
    if (!say(TallyLine(tally)) || !pause()) return;
  }
}

// Asks the worker to stop, with kStopBound as the limit; Start and Close both call this before
// they touch the files.
void StopRun(App& app) { app.state.transferTestThread.Stop(kStopBound); }

}  // namespace

bool WriteTestFile(const std::filesystem::path& file) {
  // If fopen fails, the pointer is null and the deleter never calls fclose.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return false;
  bool ok = true;
  // The loop stops at the first short write, which leaves ok false.
  for (int i = 0; i < kPatternCount && ok; ++i)
    ok = std::fwrite(kPattern.data(), 1, kPattern.size(), out.get()) == kPattern.size();
  // The file is released and closed here, not by the deleter, so that a failed close also makes
  // the result false; the close can carry the last buffered write.
  return std::fclose(out.release()) == 0 && ok;
}

std::string TallyLine(const TransferTally& t) {
  return "Durchlauf: " + std::to_string(t.passes) + " | Gut: " + std::to_string(t.good) +
         " | Schlecht: " + std::to_string(t.bad) +
         " | Transferierte Daten in MByte: " + std::to_string(t.transferredKb / 1024);
}

void StartTransferTest(App& app, TransferTestTiming timing) {
  // A running test ends first; its files are replaced by this run.
  StopRun(app);
  // Closing first drops a window left from an earlier run, so the text area is added to a fresh
  // window.
  if (app.ui.IsWindowOpen(ids::kTransferWindow)) app.ui.CloseWindow(ids::kTransferWindow);
  app.ui.OpenWindow({ids::kTransferWindow, 635, 5, 540, 500, app.Tr("Datenübertragung ", "Data transfer ")});
  app.ui.AddGadget(ids::kTransferWindow, {.id = ids::kTransferText, .kind = GadgetKind::TextArea, .x = 10,
                                          .y = 10, .w = 520, .h = 480, .flags = kReadOnly});
  // CloseTransferTest resets this only while it still names this text area.
  app.state.outputView = ids::kTransferText;
  app.ui.AppendText(ids::kTransferText, kCreating);
  app.ui.DropPendingEvents();
  app.ui.ScrollToEnd(ids::kOutputLog);
  const auto testFile = app.os.ProgramDirectory() / kTestFileName;
  if (!WriteTestFile(testFile)) RemoveLocal(testFile);  // a half-written file would compare as good
  // The worker holds app by reference, which is why Start and Close both stop it before going on.
  app.state.transferTestThread =
      Worker::Start([&app, timing](std::stop_token stop) { RunPasses(app, timing, stop); });
}

void CloseTransferTest(App& app, TransferTestTiming timing) {
  StopRun(app);
  // An empty stop token never reports a stop, so this is a plain wait of closePause.
  StoppablePause({}, timing.closePause);
  const TransferFiles files = FilesOf(app);
  RemoveLocal(files.returnedCopy);
  RemoveLocal(files.testFile);
  // After a finished pass the share copy is already gone, because Move took it; this delete covers
  // a stop that came between the copy and the move.
  if (app.share) app.share->Delete(files.shareCopy);
  if (app.state.outputView == ids::kTransferText) app.state.outputView = 0;
  app.ui.CloseWindow(ids::kTransferWindow);
}

}  // namespace velmora
