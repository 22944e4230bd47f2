// An in-process program (headless Toolkit model, real TCP) logged in to the
// appliance simulator, whose import folder is the program's share. Requesters
// are recorded and answered from a queue.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/toolkit_model.h"
#include "simulator.h"
#include "support/temp_dir.h"

namespace velmora::test {

class QueuedFrontend final : public ToolkitFrontend {
 public:
  void Pump(int) override {}
  RequesterAnswer ShowRequester(const RequesterRequest& r) override;
  void Queue(RequesterAnswer answer);
  std::vector<std::string> Shown() const;  // messages and questions: "title|text"
  std::vector<RequesterRequest> Requests() const;

 private:
  mutable std::mutex mutex_;
  std::deque<RequesterAnswer> answers_;
  std::vector<RequesterRequest> shown_;
};

class OperationsTest : public ::testing::Test {
 protected:
  OperationsTest();
  ~OperationsTest() override;
  // Starts the simulator over a fresh appliance and logs in.
  void Connect(sim::SimOptions options = {});
  std::filesystem::path Appliance(const std::string& path) const { return sim_->HostPath(path); }
  std::filesystem::path Import(const std::string& name) const { return Appliance("/audio/import/" + name); }
  std::vector<std::string> LogLines() const;
  static std::vector<std::string> Statuses(std::initializer_list<int> codes);
  // The log lines after the connection's own lines.
  std::vector<std::string> OperationLog() const;
  bool WaitUntil(const std::function<bool()>& done, int ms = 10000);
  void Yes() { frontend.Queue({true, {}}); }
  void No() { frontend.Queue({false, {}}); }
  void Answer(const std::string& text) { frontend.Queue({!text.empty(), text}); }

  TempDir dir;
  ToolkitModel model;
  QueuedFrontend frontend;
  std::unique_ptr<OsServices> os;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<TcpConnector> tcp;
  std::unique_ptr<EchoProber> echo;
  std::unique_ptr<ShareFs> share;
  std::unique_ptr<App> app;
  std::unique_ptr<sim::Simulator> sim_;
  size_t loginLines_ = 0;
};

}  // namespace velmora::test
