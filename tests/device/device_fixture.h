// An in-process program (headless Toolkit model, real TCP) for the device
// functions, with requesters recorded and answered OK.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/toolkit_model.h"
#include "support/temp_dir.h"

namespace velmora::test {

class RecordingFrontend final : public ToolkitFrontend {
 public:
  void Pump(int) override {}
  RequesterAnswer ShowRequester(const RequesterRequest& r) override;
  std::vector<std::string> Requesters() const;  // "title|text"

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> shown_;
};

// Of every three calls (one connect), answers the first `answered`; counts calls.
class FakeEcho final : public EchoProber {
 public:
  explicit FakeEcho(int answered = 3) : answered_(answered) {}
  EchoResult Echo(std::uint32_t, std::string_view, int, std::stop_token) override {
    return {calls_++ % 3 < answered_, 1};
  }
  int calls() const { return calls_; }

 private:
  int answered_;
  std::atomic<int> calls_{0};
};

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest();
  void PointAt(std::uint16_t port, const std::string& user = "root", const std::string& password = "pw");
  std::vector<std::string> LogLines() const;
  // The English texts of status messages, in order.
  static std::vector<std::string> Statuses(std::initializer_list<int> codes);
  // True when `expected` appears in the log in this order (other lines between allowed).
  bool LogHasInOrder(const std::vector<std::string>& expected) const;

  TempDir dir;
  ToolkitModel model;
  RecordingFrontend frontend;
  std::unique_ptr<OsServices> os;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<TcpConnector> tcp;
  FakeEcho echo;
  std::unique_ptr<App> app;
};

}  // namespace velmora::test
