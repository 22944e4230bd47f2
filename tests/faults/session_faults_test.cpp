// Faults on the telnet side: a connection that drops at each stage, and an
// appliance that stops answering. Whatever happens, the program must end the
// wait, leave the busy state and keep the session usable or closed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/message_catalog.h"
#include "device/connection.h"
#include "device/device_commands.h"
#include "device/remote_command.h"
#include "fault_fixture.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

bool LogHas(App& app, int status) { return app.log.Text().find(FindStatus(status)->english) != std::string::npos; }

// Waits (bounded) for the worker to end.
bool WorkerEnds(App& app, std::chrono::milliseconds bound = 10s) {
  for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;) {
    if (!app.state.workerThread.Running()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

bool TextArrives(ToolkitModel& model, int gadget, std::chrono::milliseconds bound = 10s) {
  for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;) {
    if (!model.Text(gadget).empty()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The login sends three shell lines; the connection drops as each arrives.
class LoginDrop : public FaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoginDrop, FailsClosedAndTheNextConnectWorks) {
  StartSimulator({.dropAfterCommands = GetParam()});
  EXPECT_FALSE(Connect());
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  ExpectSettled();
  ExpectUsableAfterReconnect();
}

INSTANTIATE_TEST_SUITE_P(AtEachLoginLine, LoginDrop, ::testing::Values(0, 1, 2));

TEST_F(FaultTest, DropInsideCapturedOutputEndsTheCommandAndTheSession) {
  StartSimulator({.dropAfterCommands = 3, .dropMidOutput = true});
  ASSERT_TRUE(Connect());
  RunCatalogueEntry(*app, 221);  // interrupts, captured into the output window
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  EXPECT_TRUE(LogHas(*app, 45)) << "the command still writes its closing message";
  EXPECT_TRUE(LogHas(*app, 23)) << "the lost connection is shown";
  ExpectSettled();
  ExpectUsableAfterReconnect();
}

TEST_F(FaultTest, DropWhenTheLiveLogStartsEndsTheWorker) {
  StartSimulator({.dropAfterCommands = 3});
  ASSERT_TRUE(Connect());
  StartLiveMode(*app);
  ASSERT_TRUE(WorkerEnds(*app));
  EXPECT_TRUE(LogHas(*app, 41));
  ExpectSettled();
  ExpectUsableAfterReconnect();
}

TEST_F(FaultTest, ApplianceGoneDuringTheLiveLogEndsTheWorker) {
  StartSimulator({});
  ASSERT_TRUE(Connect());
  StartLiveMode(*app);
  ASSERT_TRUE(TextArrives(model, ids::kOutputText));
  sim->Stop();  // every connection closes mid-stream
  ASSERT_TRUE(WorkerEnds(*app));
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  EXPECT_TRUE(LogHas(*app, 41));
  ExpectSettled();
}

TEST_F(FaultTest, SilentAfterThePasswordTheLoginWindowEnds) {
  StartSimulator({.silentAfterLogin = true});
  EXPECT_FALSE(Connect());  // the 10-second login window
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  EXPECT_TRUE(LogHas(*app, 32));
  ExpectSettled();
  ExpectUsableAfterReconnect();
}

TEST_F(FaultTest, SilentApplianceEndsAWaitWithoutLimitAtTheSilenceBound) {
  StartSimulator({});
  ASSERT_TRUE(Connect());
  sim->SetFaults({.delayMs = 60000});
  EnterBusy(*app);
  CommandOptions options;
  options.silenceBoundMs = 300;
  EXPECT_EQ(RemoteCommand(*app, "more /VERSION\n", options), CommandResult::NoConnection);
  LeaveBusy(*app);
  EXPECT_EQ(app->state.session.Connection(), nullptr);
  ExpectSettled();
}

TEST_F(FaultTest, SilentApplianceDuringTheLiveLogStopsWhenTheWindowCloses) {
  StartSimulator({});
  ASSERT_TRUE(Connect());
  sim->SetFaults({.delayMs = 60000});
  StartLiveMode(*app);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(app->state.workerThread.Running());
  app->state.stopRequest = true;  // what closing the output window does
  ASSERT_TRUE(WorkerEnds(*app));
  EXPECT_TRUE(LogHas(*app, 41));
  ExpectSettled();
}

}  // namespace
}  // namespace velmora::test
