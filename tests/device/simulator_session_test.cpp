// The device session against the appliance simulator over real TCP.
#ifdef VELMORA_SIM_BINARY
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "device/connection.h"
#include "device/device_commands.h"
#include "device/remote_command.h"
#include "device_fixture.h"
#include "simulator.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

class SimulatorSessionTest : public DeviceTest {
 protected:
  // Each call builds a fresh appliance root under the fixture's directory and points the device
  // settings at the new simulator's port and login. The 50 ms log interval makes the appliance log
  // grow within the few seconds that WaitUntil allows.
  sim::Simulator& Start(sim::SimOptions options = {}) {
    std::filesystem::create_directories(dir / "root");
    sim::InitRoot(dir / "root");
    options.root = dir / "root";
    options.logIntervalMs = 50;
    sim_ = std::make_unique<sim::Simulator>(options);
    PointAt(sim_->port(), sim_->user(), sim_->password());
    return *sim_;
  }
  // Polls every 5 ms until the deadline, then checks once more, so a condition that turns true
  // during the last sleep still counts.
  bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
      if (done()) return true;
    return done();
  }
  // Null until Start; replacing or resetting it ends that simulator.
  std::unique_ptr<sim::Simulator> sim_;
};

TEST_F(SimulatorSessionTest, LogsInWithClassicAndModernDaemons) {
  // One case per daemon negotiation; without WLAN the WLAN MAC field is expected to read all
  // zeros.
  struct Case {
    sim::Negotiation negotiation;
    bool wlan;
    const char* lanMac;
    const char* serial;
    const char* wlanShown;
  } cases[] = {
      {sim::Negotiation::Classic, true, "00:11:22:33:44:55", "3359829", "00:11:22:33:44:66"},
      {sim::Negotiation::Modern, false, "90:11:22:33:44:55", "-1875688363", "00:00:00:00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lanMac);
    sim::SimOptions o;
    o.negotiation = c.negotiation;
    o.wlan = c.wlan;
    o.lanMac = c.lanMac;
    o.version = "2.4.5";
    Start(o);
    // On a failed login the session log is printed with the failure.
    ASSERT_TRUE(ToggleConnection(*app)) << ::testing::PrintToString(LogLines());
    EXPECT_EQ(model.Text(ids::kVersionField), " Vers. 2.4.5");
    EXPECT_EQ(model.Text(ids::kSerialField), c.serial);
    EXPECT_EQ(model.Text(ids::kLanMacField), c.lanMac);
    EXPECT_EQ(model.Text(ids::kWlanMacField), c.wlanShown);
    // The prompt marker is learnt during login; later commands need it to find the end of their
    // output.
    EXPECT_EQ(app->state.session.promptMarker.get(), "Hifidelio:");
    // A command that prints nothing shows that the session recognises the prompt right after
    // login.
    EXPECT_EQ(RemoteCommand(*app, "true\n"), CommandResult::Completed);
    // The second toggle logs out, so the next case starts disconnected.
    ToggleConnection(*app);
    // Ends this case's simulator before the next case's Start builds a new one.
    sim_.reset();
  }
}

// The refused password must leave ToggleConnection false and the session fully Off, not half open.
TEST_F(SimulatorSessionTest, WrongPasswordEndsWithTheWindow) {
  sim::SimOptions o;
  o.faults.refusePassword = true;
  Start(o);
  EXPECT_FALSE(ToggleConnection(*app));
  EXPECT_TRUE(LogHasInOrder(Statuses({20, 21, 20, 21, 32, 33})));
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
}

// The entries run in an order where each relies on the one before: /DEBUG must exist after 211
// before 212 is expected to remove it.
TEST_F(SimulatorSessionTest, CatalogueEntriesChangeTheAppliance) {
  auto& sim = Start();
  ASSERT_TRUE(ToggleConnection(*app));
  RunCatalogueEntry(*app, 201);
  EXPECT_FALSE(sim.SoftwareRunning());
  RunCatalogueEntry(*app, 202);
  EXPECT_TRUE(sim.SoftwareRunning());
  RunCatalogueEntry(*app, 211);
  EXPECT_TRUE(std::filesystem::exists(sim.HostPath("/DEBUG")));
  RunCatalogueEntry(*app, 214);
  EXPECT_TRUE(std::filesystem::exists(sim.HostPath("/audio/import/Fidelio.log")));
  RunCatalogueEntry(*app, 212);
  EXPECT_FALSE(std::filesystem::exists(sim.HostPath("/DEBUG")));
  RunCatalogueEntry(*app, 361);
  ASSERT_TRUE(sim.Metadata("/data/updatefile"));
  EXPECT_EQ(sim.Metadata("/data/updatefile")->mode, 0777u);
  RunCatalogueEntry(*app, 221);
  // The output window must hold both the echoed command and the prompt with its working directory.
  EXPECT_NE(model.Text(ids::kOutputText).find("more /proc/interrupts"), std::string::npos);
  EXPECT_NE(model.Text(ids::kOutputText).find("Hifidelio:/audio/import#"), std::string::npos);
  EXPECT_EQ(app->state.sessionState, SessionState::On);
  RunCatalogueEntry(*app, 204);
  // The reboot is seen by the simulator on its own threads, hence the wait; afterwards the app
  // must have dropped the connection and shown itself disconnected.
  EXPECT_TRUE(WaitUntil([&] { return sim.Reboots() == 1; }));
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  EXPECT_EQ(model.GadgetImage(ids::kConnectButton), ids::kImageDisconnected);
}

TEST_F(SimulatorSessionTest, LiveLogStopsAndTheNextCommandFindsThePrompt) {
  auto& sim = Start();
  ASSERT_TRUE(ToggleConnection(*app));
  RunCatalogueEntry(*app, 211);  // the log grows while /DEBUG exists
  // Needs /DEBUG from entry 211 first, or the log would not grow and the wait below would time
  // out.
  StartLiveMode(*app);
  const size_t before = model.Text(ids::kOutputText).size();
  ASSERT_TRUE(WaitUntil([&] { return model.Text(ids::kOutputText).size() > before + 40; }));
  // Closing the window and raising stopRequest together end the live worker.
  model.CloseWindow(ids::kOutputWindow);
  app->state.stopRequest = true;
  ASSERT_TRUE(WaitUntil([&] { return !app->state.workerThread.Running(); }));
  EXPECT_EQ(LogLines().back(), Statuses({41})[0]);
  EXPECT_EQ(app->state.sessionState, SessionState::On);
  CommandOptions o;
  o.timeLimitMs = 3000;
  // Completing within 3000 ms shows the live stream was drained and the prompt found again.
  EXPECT_EQ(RemoteCommand(*app, "df\n", o), CommandResult::Completed);
  // Stopping live mode must not stop the appliance software.
  EXPECT_TRUE(sim.SoftwareRunning());
}

TEST_F(SimulatorSessionTest, ConnectionDroppedMidOutput) {
  auto& sim = Start();
  ASSERT_TRUE(ToggleConnection(*app));
  sim::Faults f;
  // The three login lines use up the count, so the drop hits the catalogue command.
  f.dropAfterCommands = 3;  // the login's three lines
  f.dropMidOutput = true;
  sim.SetFaults(f);
  RunCatalogueEntry(*app, 342);
  EXPECT_TRUE(LogHasInOrder(Statuses({80, 23, 81})));
  EXPECT_EQ(app->state.sessionState, SessionState::Off);
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  EXPECT_EQ(model.GadgetImage(ids::kConnectButton), ids::kImageDisconnected);
  // After the drop the user can connect again, while menu item 342 stays disabled until a session
  // exists.
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  EXPECT_FALSE(model.IsMenuItemEnabled(342));
}

}  // namespace
}  // namespace velmora::test
#endif
