// A shell line's round trip through RemoteCommand against the appliance
// simulator, and the same bytes over a raw blocking socket to the same
// simulator: the ratio is what the program's waiting adds.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/app.h"
#include "device/connection.h"
#include "device/remote_command.h"
#include "platform/os_services.h"
#include "platform/secret_store.h"
#include "platform/toolkit_model.h"
#include "simulator.h"
#include "ui/main_window.h"

namespace {

using namespace velmora;

// The one shell line both benchmarks send, so the only difference between them is how each waits
// for the prompt that follows the command's output.
constexpr const char* kLine = "echo round trip\n";

// Reports every probe as answered by returning {true, 0} without sending anything, so the App
// never waits on a real echo.
class AlwaysAnswers final : public EchoProber {
 public:
  EchoResult Echo(std::uint32_t, std::string_view, int, std::stop_token) override { return {true, 0}; }
};

// Owns the simulator and a headless App wired to it. Members are destroyed in reverse order, so
// app goes before the model, os, secrets, tcp and echo it was given.
struct Bench {
  std::filesystem::path dir;
  std::unique_ptr<sim::Simulator> sim;
  ToolkitModel model;
  std::unique_ptr<OsServices> os;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<TcpConnector> tcp = MakePosixTcpConnector();
  AlwaysAnswers echo;
  std::unique_ptr<App> app;

  // The simulator is built before config.telnetPort reads its port, and CreateMainWindow runs
  // before ToggleConnection. A failed connection aborts the whole run rather than benchmarking a
  // dead session.
  Bench() {
    // The process id in the directory name keeps two runs at once from sharing one root.
    dir = std::filesystem::temp_directory_path() / ("velmora-bench-device-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "root");
    sim::InitRoot(dir / "root");
    sim::SimOptions o;
    o.root = dir / "root";
    o.echoGapMs = 0;  // the appliance's own pause would hide what we measure
    sim = std::make_unique<sim::Simulator>(o);
    LinuxOsOptions oo;
    oo.headless = true;
    oo.programDir = dir;
    os = MakeLinuxOsServices(oo);
    secrets = std::make_unique<SecretStore>(dir / "key");
    app = std::make_unique<App>(model, *os, *secrets);
    // The App gets plain pointers to tcp and echo, which stay valid because both are members of
    // this Bench and app is destroyed first.
    app->tcp = tcp.get();
    app->echo = &echo;
    app->config.telnetPort = sim->port();
    app->state.deviceIp.set("127.0.0.1");
    app->state.userName.set(sim->user());
    app->state.password.set(sim->password());
    CreateMainWindow(*app);
    if (!ToggleConnection(*app)) std::abort();
  }
  // The connection is closed while the simulator still runs. The simulator is then stopped before
  // its root directory is deleted.
  ~Bench() {
    CloseConnection(*app);
    sim.reset();
    std::filesystem::remove_all(dir);
  }
};

// A function-local static, built on first call: the simulator and App start once, both benchmarks
// share them, and they are torn down at program exit.
Bench& Shared() {
  static Bench bench;
  return bench;
}

// A plain blocking telnet client: refuse every request, log in, wait for text.
class RawClient {
 public:
  // Connects to the simulator on loopback and logs in with the simulator's own user and password,
  // answering option requests until the shell prompt appears. A failed connect aborts.
  explicit RawClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const auto& sim = *Shared().sim;
    ReadUntil("login:", true);
    Send(sim.user() + "\n");
    ReadUntil("Password:", true);
    Send(sim.password() + "\n");
    ReadUntil("~# ", true);
  }
  ~RawClient() { ::close(fd_); }
  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE; the
  // result is ignored.
  void Send(const std::string& s) { [[maybe_unused]] auto n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
  // Searches only what this call received, so text from earlier calls cannot satisfy it. End of
  // stream or a read error aborts the program.
  void ReadUntil(const std::string& text, bool negotiate = false) {
    std::string got;
    char buf[1024];
    while (got.find(text) == std::string::npos) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) std::abort();
      if (negotiate) {
        std::string refusals;
        // Each IAC (255) followed by DO (253) or WILL (251) gets a refusal for the same option:
        // WONT (252) for DO and DONT (254) for WILL. For example, 255 253 1 is answered with 255
        // 252 1.
        for (ssize_t i = 0; i + 2 < n; ++i)
          if (static_cast<unsigned char>(buf[i]) == 255 && (static_cast<unsigned char>(buf[i + 1]) == 253 ||
                                                            static_cast<unsigned char>(buf[i + 1]) == 251))
            refusals += {'\xFF', static_cast<unsigned char>(buf[i + 1]) == 253 ? '\xFC' : '\xFE', buf[i + 2]};
        if (!refusals.empty()) Send(refusals);
      }
      // Negotiation bytes are kept in got along with the text and searched with it.
      got.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  int fd_ = -1;
};

// Mean wall time per round trip of the baseline, for the ratio counter.
double rawMeanUs = 0;

// Wall time since start, divided by the iteration count, in microseconds; 2,000,000 µs over 10,000
// iterations gives 200. With zero iterations it returns 0 instead of dividing by zero.
double MeanUs(std::chrono::steady_clock::time_point start, benchmark::State& state) {
  const auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  return state.iterations() ? us / static_cast<double>(state.iterations()) : 0;
}

// The client logs in before start is taken, so login stays outside the measured time.
void RawSocket(benchmark::State& state) {
  RawClient client(Shared().sim->port());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    client.Send(kLine);
    client.ReadUntil("Hifidelio:~# ");
  }
  // Read by ThroughRemoteCommand, which reports a ratio only if this benchmark has already run in
  // the same process; it is registered first.
  rawMeanUs = MeanUs(start, state);
}

// Uses the shared App's open connection. Any result other than Completed marks the benchmark as
// errored.
void ThroughRemoteCommand(benchmark::State& state) {
  App& app = *Shared().app;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (RemoteCommand(app, kLine) != CommandResult::Completed) state.SkipWithError("no prompt");
  // For example, 300 µs per call here over 100 µs raw gives ratio_to_raw 3.0.
  if (rawMeanUs > 0) state.counters["ratio_to_raw"] = MeanUs(start, state) / rawMeanUs;
}

// Each benchmark runs for at least one second, so the short round trips average over many
// iterations.
BENCHMARK(RawSocket)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(ThroughRemoteCommand)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
