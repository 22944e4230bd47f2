/*
 * Shared fixture for the operation tests. The constructor builds a headless App on the real OS
 * services, with a requester frontend that answers from a queue and an echo prober that always
 * answers. Connect starts a simulator, points the share at its import folder and logs in. It
 * counts the log lines written up to that point, so OperationLog returns only what later
 * operations wrote. The destructor asks the worker to stop and waits up to three seconds before it
 * closes the connection and the simulator.
 */
#include "operations_fixture.h"

#include <thread>

#include "app/message_catalog.h"
#include "device/connection.h"
#include "platform/os_services.h"
#include "ui/main_window.h"

namespace velmora::test {
namespace {

class AnsweringEcho final : public EchoProber {
 public:
  // The ping made on connecting always succeeds, so no ICMP socket is needed.
  EchoResult Echo(std::uint32_t, std::string_view, int, std::stop_token) override { return {true, 1}; }
};

}  // namespace

RequesterAnswer QueuedFrontend::ShowRequester(const RequesterRequest& r) {
  std::lock_guard lock(mutex_);
  shown_.push_back(r);
  // Messages never use up a queued answer; a question with an empty queue gets a default answer
  // whose first field is false.
  if (r.kind == RequesterKind::Message || answers_.empty()) return {r.kind == RequesterKind::Message, {}};
  RequesterAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

void QueuedFrontend::Queue(RequesterAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

std::vector<std::string> QueuedFrontend::Shown() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& r : shown_)
    if (r.kind == RequesterKind::Message || r.kind == RequesterKind::YesNo) out.push_back(r.title + "|" + r.text);
  return out;
}

std::vector<RequesterRequest> QueuedFrontend::Requests() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

OperationsTest::OperationsTest() {
  model.SetFrontend(&frontend);
  LinuxOsOptions o;
  o.headless = true;
  o.programDir = dir / "program";
  o.localAddresses = std::vector<std::string>{"127.0.0.1"};
  std::filesystem::create_directories(dir / "program");
  os = MakeLinuxOsServices(o);
  secrets = std::make_unique<SecretStore>(dir / "key");
  tcp = MakePosixTcpConnector();
  echo = std::make_unique<AnsweringEcho>();
  app = std::make_unique<App>(model, *os, *secrets);
  app->tcp = tcp.get();
  app->echo = echo.get();
  app->state.language.set("English");
  // English is set before the window is built, so status texts match the english catalog entries
  // that Statuses returns.
  CreateMainWindow(*app);
  RefreshMenuState(*app);
}

OperationsTest::~OperationsTest() {
  // stopRequest is set before the three-second Stop, so a worker that is still running can see it
  // and end.
  app->state.stopRequest = true;
  app->state.workerThread.Stop(std::chrono::milliseconds(3000));
  CloseConnection(*app);
  if (sim_) sim_->Stop();
}

void OperationsTest::Connect(sim::SimOptions options) {
  std::filesystem::create_directories(dir / "root");
  sim::InitRoot(dir / "root");
  options.root = dir / "root";
  sim_ = std::make_unique<sim::Simulator>(options);
  ShareConfig config;
  config.localDir = dir / "root/audio/import";
  share = MakeShareFs(config);
  app->share = share.get();
  app->config.telnetPort = sim_->port();
  app->state.deviceIp.set("127.0.0.1");
  app->state.userName.set(sim_->user());
  app->state.password.set(sim_->password());
  ASSERT_TRUE(ToggleConnection(*app));
  // Everything logged up to here belongs to the login and is left out of OperationLog.
  loginLines_ = LogLines().size();
}

std::vector<std::string> OperationsTest::LogLines() const {
  std::vector<std::string> lines;
  std::string text = app->log.Text();
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    // A final piece without a newline is still a line, so "a\nb\n" gives "a", "b" and "".
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> OperationsTest::OperationLog() const {
  auto lines = LogLines();
  // The min keeps the start inside the list if the log now has fewer lines than at login.
  return {lines.begin() + static_cast<long>(std::min(loginLines_, lines.size())), lines.end()};
}

std::vector<std::string> OperationsTest::Statuses(std::initializer_list<int> codes) {
  std::vector<std::string> out;
  // Each code maps to its English catalog text, to match the language set in the constructor.
  for (int c : codes) out.emplace_back(FindStatus(c)->english);
  return out;
}

bool OperationsTest::WaitUntil(const std::function<bool()>& done, int ms) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
       std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
    if (done()) return true;
  // One last check after the deadline, so a condition that becomes true during the final sleep
  // still counts.
  return done();
}

}  // namespace velmora::test
