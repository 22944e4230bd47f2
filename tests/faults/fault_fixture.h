// The program in process (headless Toolkit model, real TCP) against the
// appliance simulator with faults switched on; the simulator's import folder
// is the program's share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/toolkit_model.h"
#include "simulator.h"
#include "support/temp_dir.h"

namespace velmora::test {

class AnsweringFrontend final : public ToolkitFrontend {
 public:
  void Pump(int) override {}
  RequesterAnswer ShowRequester(const RequesterRequest&) override { return {true, {}}; }
};

// Every ping answers: the faults under test are on the telnet side.
class AnsweringEcho final : public EchoProber {
 public:
  EchoResult Echo(std::uint32_t, std::string_view, int, std::stop_token) override { return {true, 1}; }
};

class FaultTest : public ::testing::Test {
 protected:
  FaultTest();
  ~FaultTest() override;
  void StartSimulator(const sim::Faults& faults);
  // The connect button; true when logged in.
  bool Connect();
  // The state every fault must leave: nothing busy, the connect button usable,
  // and the session either logged in and idle or closed.
  void ExpectSettled();
  // A fresh command after faults are lifted: completes on a usable session.
  void ExpectUsableAfterReconnect();

  TempDir dir;
  ToolkitModel model;
  AnsweringFrontend frontend;
  AnsweringEcho echo;
  std::unique_ptr<OsServices> os;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<TcpConnector> tcp;
  std::unique_ptr<ShareFs> share;  // the simulator's import folder
  std::unique_ptr<App> app;
  std::unique_ptr<sim::Simulator> sim;
};

}  // namespace velmora::test
