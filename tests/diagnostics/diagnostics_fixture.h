// The real core on a headless toolkit model, with a scripted echo prober, for
// the diagnostics tests.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/os_services.h"
#include "platform/secret_store.h"
#include "platform/toolkit_model.h"
#include "support/temp_dir.h"

namespace velmora::test {

// Serves queued results in order; with the queue empty a call waits until a
// result is queued or the caller stops. Optionally answers on its own.
class ScriptedEcho final : public EchoProber {
 public:
  EchoResult Echo(std::uint32_t address, std::string_view payload, int timeoutMs, std::stop_token stop) override;
  void Queue(std::vector<EchoResult> results);
  // Instead of the queue: answer every call with this rule (called unlocked).
  using Rule = std::function<EchoResult(std::uint32_t address, std::stop_token stop)>;
  void AnswerWith(Rule rule);
  int Served() const;
  int Waiting() const;
  std::vector<std::string> Payloads() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<EchoResult> queue_;
  Rule rule_;
  int served_ = 0;
  int waiting_ = 0;
  std::vector<std::string> payloads_;
};

struct DiagnosticsHarness {
  explicit DiagnosticsHarness(std::vector<std::string> localAddresses = {}, std::string language = "English");
  ~DiagnosticsHarness();

  TempDir dir;
  ToolkitModel ui;
  std::unique_ptr<OsServices> os;
  SecretStore secrets;
  ScriptedEcho echo;
  App app;

  std::vector<std::string> LogLines() const;
  size_t LogCount(std::string_view line) const;
};

// Polls until pred holds; false when it did not within a generous bound.
bool Eventually(const std::function<bool()>& pred);

// A switch that blocked threads wait on, until opened or stopped.
class Gate {
 public:
  void Open();
  // true when opened, false when stopped or after a generous bound.
  bool Wait(std::stop_token stop = {});

 private:
  std::mutex mutex_;
  std::condition_variable_any opened_;
  bool open_ = false;
};

EchoResult Answer(std::uint32_t ms);
EchoResult NoAnswer();

}  // namespace velmora::test
