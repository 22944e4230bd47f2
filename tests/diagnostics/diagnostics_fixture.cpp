/*
 * ScriptedEcho answers the echo probes of the tests: every call records its payload, then either
 * runs an installed rule outside the lock or waits on a condition variable for a queued result,
 * counting waiting and served calls so a test can see a worker blocked on its next echo.
 * DiagnosticsHarness builds headless Linux OS services in its temporary directory, hooks the
 * scripted echo into the app before starting it and sets the language; its destructor shuts the
 * app down. Eventually polls a predicate for up to 20 s, and Gate holds a probe until it is opened
 * or stopped.
 */
#include "diagnostics_fixture.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "app/dispatch.h"
#include "ui/ids.h"

namespace velmora::test {

EchoResult ScriptedEcho::Echo(std::uint32_t address, std::string_view payload, int, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  payloads_.emplace_back(payload);
  if (rule_) {
    // The rule is copied and called unlocked, so a rule blocked on a Gate does not stall parallel
    // probes or Served and Waiting polls.
    auto rule = rule_;
    lock.unlock();
    EchoResult r = rule(address, stop);
    lock.lock();
    ++served_;
    return r;
  }
  // Raised and announced before waiting, so a test polling Waiting sees the worker blocked here.
  ++waiting_;
  changed_.notify_all();
  const bool got = changed_.wait(lock, stop, [&] { return !queue_.empty(); });
  --waiting_;
  // A stop with the queue still empty returns a default result and is not counted as served.
  if (!got) return {};
  EchoResult r = queue_.front();
  queue_.pop_front();
  ++served_;
  // Wakes the other waiting calls and anyone tracking the counts after each result is taken.
  changed_.notify_all();
  return r;
}

void ScriptedEcho::Queue(std::vector<EchoResult> results) {
  std::lock_guard lock(mutex_);
  queue_.insert(queue_.end(), results.begin(), results.end());
  changed_.notify_all();
}

void ScriptedEcho::AnswerWith(Rule rule) {
  std::lock_guard lock(mutex_);
  rule_ = std::move(rule);
}

int ScriptedEcho::Served() const {
  std::lock_guard lock(mutex_);
  return served_;
}

int ScriptedEcho::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::vector<std::string> ScriptedEcho::Payloads() const {
  std::lock_guard lock(mutex_);
  return payloads_;
}

namespace {

std::unique_ptr<OsServices> MakeOs(const TempDir& dir, std::vector<std::string> localAddresses) {
  LinuxOsOptions options;
  options.programDir = dir.path();
  options.localAddresses = std::move(localAddresses);
  options.headless = true;
  return MakeLinuxOsServices(options);
}

}  // namespace

DiagnosticsHarness::DiagnosticsHarness(std::vector<std::string> localAddresses, std::string language)
    : os(MakeOs(dir, std::move(localAddresses))), secrets(dir / "key"), app(ui, *os, secrets) {
  // The echo must be attached before StartUp so no worker ever uses another prober.
  app.echo = &echo;
  StartUp(app);
  app.state.language.set(language);
}

DiagnosticsHarness::~DiagnosticsHarness() { ShutDown(app); }

std::vector<std::string> DiagnosticsHarness::LogLines() const {
  std::vector<std::string> lines;
  std::istringstream in(app.log.Text());
  for (std::string line; std::getline(in, line);) {
    // Drops a trailing carriage return so CRLF log lines compare equal to plain strings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

size_t DiagnosticsHarness::LogCount(std::string_view wanted) const {
  size_t n = 0;
  for (const auto& line : LogLines()) n += line == wanted;
  return n;
}

bool Eventually(const std::function<bool()>& pred) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pred();
}

void Gate::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  opened_.notify_all();
}

bool Gate::Wait(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // Returns the predicate's value, so false means stopped or 20 s passed with the gate still shut.
  return opened_.wait_for(lock, stop, std::chrono::seconds(20), [&] { return open_; });
}

EchoResult Answer(std::uint32_t ms) { return {true, ms}; }
EchoResult NoAnswer() { return {false, 0}; }

}  // namespace velmora::test
