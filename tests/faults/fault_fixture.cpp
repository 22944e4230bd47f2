/*
 * Runs the program in process against the appliance simulator. The constructor builds the app on a
 * headless model with real TCP and an echo prober that always answers. StartSimulator must run
 * before Connect, because it gives the app the simulator's port, login and import folder as its
 * share. The destructor stops the worker before closing the connection, and stops the simulator
 * last.
 */
#include "fault_fixture.h"

#include "device/connection.h"
#include "device/remote_command.h"
#include "ui/ids.h"
#include "ui/main_window.h"

namespace velmora::test {

FaultTest::FaultTest() {
  model.SetFrontend(&frontend);
  LinuxOsOptions o;
  o.headless = true;
  o.programDir = dir / "program";
  o.localAddresses = std::vector<std::string>{"127.0.0.1"};
  std::filesystem::create_directories(dir / "program");
  os = MakeLinuxOsServices(o);
  secrets = std::make_unique<SecretStore>(dir / "key");
  tcp = MakePosixTcpConnector();
  // App holds references to model, os and secrets, which are declared before it and so outlive it.
  app = std::make_unique<App>(model, *os, *secrets);
  app->tcp = tcp.get();
  app->echo = &echo;
  app->state.language.set("English");
  CreateMainWindow(*app);
  RefreshMenuState(*app);
}

FaultTest::~FaultTest() {
  app->state.workerThread.Stop();
  CloseConnection(*app);
  if (sim) sim->Stop();
}

void FaultTest::StartSimulator(const sim::Faults& faults) {
  std::filesystem::create_directories(dir / "appliance");
  sim::InitRoot(dir / "appliance");
  sim = std::make_unique<sim::Simulator>(sim::SimOptions{.root = dir / "appliance", .faults = faults});
  app->config.telnetPort = sim->port();
  app->state.deviceIp.set("127.0.0.1");
  app->state.userName.set(sim->user());
  app->state.password.set(sim->password());
  ShareConfig config;
  // Staged files land in the simulator's import folder, where the appliance finds them.
  config.localDir = sim->HostPath("/audio/import");
  share = MakeShareFs(config);
  app->share = share.get();
}

bool FaultTest::Connect() {
  // One toggle first when already logged in, so the returned toggle always connects.
  if (app->state.sessionState == SessionState::On) ToggleConnection(*app);  // disconnect first
  return ToggleConnection(*app);
}

void FaultTest::ExpectSettled() {
  EXPECT_FALSE(app->state.workerThread.Running());
  EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
  const bool open = app->state.session.Connection() != nullptr;
  // Menu item 221 follows the session: enabled only while a connection is open.
  if (open) {
    EXPECT_EQ(app->state.sessionState, SessionState::On);
    EXPECT_TRUE(model.IsMenuItemEnabled(221));
  } else {
    EXPECT_EQ(app->state.sessionState, SessionState::Off);
    EXPECT_FALSE(model.IsMenuItemEnabled(221));
  }
}

void FaultTest::ExpectUsableAfterReconnect() {
  // Clearing every fault first lets the reconnect and the command show recovery, not the fault.
  sim->SetFaults({});
  ASSERT_TRUE(Connect());
  EnterBusy(*app);
  EXPECT_EQ(RemoteCommand(*app, "more /VERSION\n"), CommandResult::Completed);
  LeaveBusy(*app);
  EXPECT_EQ(app->state.sessionState, SessionState::On);
}

}  // namespace velmora::test
