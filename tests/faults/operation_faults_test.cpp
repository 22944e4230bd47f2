// Faults around the file operations: the connection lost while the rescue
// script runs, and the share gone between staging a file and moving it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/message_catalog.h"
#include "fault_fixture.h"
#include "operations/file_operations.h"
#include "share/import_share.h"
#include "share/payloads.h"
#include "share/staging.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Within(const std::function<bool()>& done, std::chrono::milliseconds bound = 15s) {
  for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

bool LogHas(App& app, int status) { return app.log.Text().find(FindStatus(status)->english) != std::string::npos; }

TEST_F(FaultTest, ApplianceGoneWhileTheRescueRunsEndsTheThread) {
  StartSimulator({});
  for (const char* d : {"/usb/mnt/USB/music/Artist", "/usb/mnt/USB1/db"}) fs::create_directories(sim->HostPath(d));
  WriteFile(sim->HostPath("/usb/mnt/USB/music/Artist/a.mp3"), "a");
  ASSERT_TRUE(Connect());
  sim->SetFaults({.splitBytes = 16, .delayMs = 40});  // the script's output trickles in
  StartMusicRescue(*app);  // the partitions question is answered Yes
  ASSERT_TRUE(Within([&] { return !model.Text(ids::kOutputText).empty(); }));
  sim->Stop();
  ASSERT_TRUE(Within([&] { return !app->state.workerThread.Running(); }));
  EXPECT_TRUE(LogHas(*app, 68));
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  ExpectSettled();
  EXPECT_FALSE(fs::exists(sim->HostPath("/audio/import/rebuild.sh")));
}

// Staged in the program folder, then the share goes away before the move:
// the move fails and the staged file is still there, whole.
TEST_F(FaultTest, ShareGoneBeforeTheMoveKeepsTheStagedFile) {
  StartSimulator({});
  const Payload* script = FindPayload("rebuild.sh");
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(StagePayload(*app, *script));
  fs::rename(sim->HostPath("/audio/import"), dir / "import-gone");
  EXPECT_FALSE(MoveToShare(*share, os->ProgramDirectory(), "127.0.0.1", "rebuild.sh"));
  EXPECT_EQ(ReadFile(os->ProgramDirectory() / "rebuild.sh"), std::string(script->bytes));
  EXPECT_FALSE(fs::exists(dir / "import-gone" / "rebuild.sh"));
}

// The same in a whole operation: the rescue stages both helpers with the
// share gone and says so instead of running anything.
TEST_F(FaultTest, ShareGoneBeforeTheRescueRunsNothing) {
  StartSimulator({});
  ASSERT_TRUE(Connect());
  fs::rename(sim->HostPath("/audio/import"), dir / "import-gone");
  StartMusicRescue(*app);
  EXPECT_TRUE(LogHas(*app, 64));
  EXPECT_FALSE(app->state.workerThread.Running());
  ExpectSettled();
  EXPECT_FALSE(fs::exists(dir / "import-gone" / "rebuild.sh"));
}

}  // namespace
}  // namespace velmora::test
