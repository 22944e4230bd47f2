// Web-radio installer (301) and music rescue (331) against the simulator,
// which runs the embedded scripts with their tar and ./rsync.
#include <filesystem>

#include "app/dispatch.h"
#include "operations/file_operations.h"
#include "operations_fixture.h"
#include "support/temp_dir.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using InstallerTest = OperationsTest;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(InstallerTest, DeploysRunsAndShowsTheResultTwice) {
  Connect();
  // The installer runs twice on the same appliance; on the second run it finds perl already
  // installed and reports that instead.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    InstallWebRadioPatch(*app);
    const std::string shown = model.Text(ids::kOutputText);
    EXPECT_TRUE(Has(shown, "8 Steps bis zum Ziel")) << shown;
    EXPECT_TRUE(Has(shown, "Die Genres sind nun ersetzt.")) << shown;
    EXPECT_TRUE(Has(shown, run == 0 ? "Perl ist nun installiert." : "Perl ist installiert weiter geht es mit Wget"))
        << shown;
    EXPECT_TRUE(fs::exists(Appliance("/opt/wget/bin/wget")));
    EXPECT_TRUE(fs::exists(Appliance("/usr/local/bin/perl")));
    EXPECT_EQ(sim_->Metadata("/opt/XMLs/webradiogenres.xml")->mode, 0644u);
    // The helper files must be gone from both the program folder and the share after each run;
    // only Result.txt stays in the share.
    for (const char* name : {"gzip", "patch.sh", "patch.tgz"}) EXPECT_FALSE(fs::exists(dir / "program" / name)) << name;
    for (const char* name : {"patch.sh", "patch.tgz", "perl", "wget", "gzip"}) EXPECT_FALSE(fs::exists(Import(name))) << name;
    EXPECT_TRUE(fs::exists(Import("Result.txt")));
    EXPECT_TRUE(sim_->SoftwareRunning());
    EXPECT_EQ(app->state.sessionState, SessionState::On);
  }
  const auto log = OperationLog();
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[0], "The gzip file will be copied into the importfolder!");
  EXPECT_EQ(log[3], "The file patch.sh will be started now");
  EXPECT_EQ(log[4], "The file patch.sh has finished now");
  // Neither run shows any message or question.
  EXPECT_TRUE(frontend.Shown().empty());
}

// A share that cannot be reached at all.
class UnreachableShare final : public ShareFs {
 public:
  explicit UnreachableShare(ShareFs& local) : local_(local) {}
  std::unique_ptr<FileHandle> Open(const std::string& p, OpenMode m) override {
    return OnShare(p) ? nullptr : local_.Open(p, m);
  }
  std::int64_t Size(const std::string& p) override { return OnShare(p) ? -1 : local_.Size(p); }
  bool Copy(const std::string& a, const std::string& b) override {
    return !OnShare(a) && !OnShare(b) && local_.Copy(a, b);
  }
  bool Move(const std::string& a, const std::string& b) override {
    return !OnShare(a) && !OnShare(b) && local_.Move(a, b);
  }
  bool Delete(const std::string& p) override { return !OnShare(p) && local_.Delete(p); }

 private:
  // Paths that start with two backslashes count as on the share and always fail (null handle, size
  // -1, false); every other path goes to the wrapped share.
  static bool OnShare(const std::string& p) { return p.starts_with("\\\\"); }
  ShareFs& local_;
};

TEST_F(InstallerTest, UnreachableShareRunsNothingAndSaysSoTwice) {
  Connect();
  UnreachableShare unreachable(*share);
  // The failing share is swapped in for this one call only, so the rest of the test and teardown
  // use the real share again.
  app->share = &unreachable;
  app->state.language.set("Deutsch");
  InstallWebRadioPatch(*app);
  app->share = share.get();
  EXPECT_EQ(frontend.Shown(),
            (std::vector<std::string>{"Fehler|Konnte die Datei nicht lesen", "Fehler|Die Daten konnten nicht ermittelt werden"}));
  EXPECT_FALSE(fs::exists(Appliance("/usr/local/bin/perl")));
  EXPECT_EQ(model.Text(ids::kOutputText), "");
  EXPECT_EQ(app->state.sessionState, SessionState::On);
}

class RescueTest : public OperationsTest {
 protected:
  // Puts music on two USB partitions and an old database on a third, all under the appliance root.
  void OldDisk() {
    for (const char* d : {"/usb/mnt/USB/music/Artist", "/usb/mnt/USB2/music", "/usb/mnt/USB1/db"})
      fs::create_directories(Appliance(d));
    WriteFile(Appliance("/usb/mnt/USB/music/Artist/a.mp3"), "a");
    WriteFile(Appliance("/usb/mnt/USB2/music/b.mp3"), "b");
    WriteFile(Appliance("/usb/mnt/USB1/db/job.db"), "old db");
  }
  // Done means the worker has stopped and the session is back to On; both must hold before results
  // are checked.
  bool Finished() { return !app->state.workerThread.Running() && app->state.sessionState == SessionState::On; }
};

TEST_F(RescueTest, NoRemovesTheHelpers) {
  Connect();
  // The queued No answers the partition question, so the rescue stops and removes the helpers it
  // copied.
  No();
  StartMusicRescue(*app);
  EXPECT_EQ(OperationLog(), Statuses({63, 65, 67}));
  EXPECT_EQ(frontend.Shown(), std::vector<std::string>{"Question|Are the partitions shown in the Display?"});
  EXPECT_FALSE(fs::exists(Import("rebuild.sh")));
  EXPECT_FALSE(fs::exists(Import("rsync")));
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  EXPECT_FALSE(app->state.workerThread.Running());
}

TEST_F(RescueTest, RunsToTheMarkerWithLiveOutput) {
  Connect();
  OldDisk();
  Yes();
  StartMusicRescue(*app);
  // While the thread reads the session, no device command can start.
  EXPECT_FALSE(model.IsMenuItemEnabled(311));
  EXPECT_FALSE(model.IsEnabled(ids::kConnectButton));
  // The rescue runs on the worker, so the test polls for up to 20 s.
  ASSERT_TRUE(WaitUntil([&] { return Finished(); }, 20000));
  EXPECT_EQ(OperationLog(), Statuses({63, 65, 66, 68}));
  const std::string shown = model.Text(ids::kOutputText);
  EXPECT_TRUE(Has(shown, "Die Musik liegt auf Partition USB2")) << shown;
  EXPECT_TRUE(Has(shown, "Datenrettung abgeschlossen"));
  EXPECT_EQ(ReadFile(Appliance("/audio/music/Artist/a.mp3")), "a");
  EXPECT_EQ(ReadFile(Appliance("/audio/music/b.mp3")), "b");
  EXPECT_EQ(ReadFile(Appliance("/data/db/job.db")), "old db");
  EXPECT_FALSE(fs::exists(Import("rebuild.sh")));
  EXPECT_FALSE(fs::exists(Import("rsync")));
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  // After the reading ends, the session's received text is left empty.
  EXPECT_EQ(app->state.session.receivedText.get(), "");
}

TEST_F(RescueTest, ClosingTheWindowStopsTheReading) {
  Connect();
  sim::Faults slow;
  // Slow, split output keeps the script running long enough to close the window in the middle of
  // it.
  slow.delayMs = 40;  // the script's output trickles in
  slow.splitBytes = 16;
  sim_->SetFaults(slow);
  OldDisk();
  Yes();
  StartMusicRescue(*app);
  ASSERT_TRUE(WaitUntil([&] { return Has(model.Text(ids::kOutputText), "rebuild"); }));
  // Closing the output window must end the reading within 3 s, log status 68 last, and clear
  // stopRequest again.
  Dispatch(*app, {EventKind::Close, ids::kOutputWindow});
  ASSERT_TRUE(WaitUntil([&] { return Finished(); }, 3000));
  EXPECT_EQ(OperationLog().back(), Statuses({68})[0]);
  EXPECT_FALSE(model.IsWindowOpen(ids::kOutputWindow));
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  EXPECT_FALSE(app->state.stopRequest);
}

}  // namespace
}  // namespace velmora::test
