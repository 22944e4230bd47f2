// A full device search of the loopback /24 (200 ms time-out, names from the
// hosts file) against the same 255 echoes made by a plain parallel loop.
// Only 127.0.0.0/8 is probed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/dispatch.h"
#include "diagnostics/device_search.h"
#include "platform/os_services.h"
#include "platform/secret_store.h"
#include "platform/toolkit_model.h"
#include "diagnostics_ratio.h"
#include "ui/ids.h"

namespace {

using namespace velmora;

// Puts 127 in the lowest byte and host in the highest. On a little-endian machine, the bytes in
// memory then read 127.0.0.host in network order.
constexpr std::uint32_t Loopback(std::uint32_t host) { return 127u | host << 24; }

// One prober, created on first use and shared by both benchmarks and all their threads.
EchoProber& Prober() {
  static auto prober = MakeLinuxEchoProber();
  return *prober;
}

// Starts one thread per host from 1 to 255, each sending one echo with a 200 ms time-out, and
// joins them all. The counter shows the count from the last iteration.
void RawParallelEchoes(benchmark::State& state) {
  int answered = 0;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    std::atomic<int> count{0};
    for (std::uint32_t host = 1; host <= 255; ++host)
      threads.emplace_back([&count, host] { count += Prober().Echo(Loopback(host), kSearchPayload, 200).answered; });
    for (auto& t : threads) t.join();
    answered = count;
  }
  state.counters["answered"] = answered;
}

// A headless App whose program directory is per-process and whose only local address is 127.0.0.1.
// Members start in declaration order: MakeOs creates dir before the OS services use it.
struct SearchSetup {
  SearchSetup()
      : dir(std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()))),
        os(MakeOs(dir)),
        secrets(dir / "key"),
        app(ui, *os, secrets) {
    app.echo = &Prober();
    StartUp(app);
  }
  // ShutDown runs before the directory is removed, while the App's files still exist.
  ~SearchSetup() {
    ShutDown(app);
    std::filesystem::remove_all(dir);
  }
  static std::unique_ptr<OsServices> MakeOs(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    LinuxOsOptions options;
    options.programDir = dir;
    options.localAddresses = std::vector<std::string>{"127.0.0.1"};
    options.headless = true;
    return MakeLinuxOsServices(options);
  }
  std::filesystem::path dir;
  ToolkitModel ui;
  std::unique_ptr<OsServices> os;
  SecretStore secrets;
  App app;
};

// Holds looseWorkersMutex while scanning, so the list cannot change during the loop. An empty list
// counts as all ended.
bool AllProbesEnded(App& app) {
  std::lock_guard lock(app.state.looseWorkersMutex);
  for (const auto& w : app.state.looseWorkers)
    if (w.Running()) return false;
  return true;
}

// Setup is done once, outside the timed loop. Each iteration starts a search and polls every 200
// µs until no probe worker runs, then counts the search list's rows.
void FullSearch(benchmark::State& state) {
  SearchSetup setup;
  int rows = 0;
  for (auto _ : state) {
    StartDeviceSearch(setup.app);
    while (!AllProbesEnded(setup.app)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    rows = setup.ui.ListCount(ids::kSearchList);
  }
  state.counters["rows"] = rows;
}

BENCHMARK(RawParallelEchoes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FullSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Both names carry /real_time because both benchmarks use UseRealTime, and the reporter matches
// full names.
int main(int argc, char** argv) {
  return velmora::bench::RunWithRatio(argc, argv, "FullSearch/real_time", "RawParallelEchoes/real_time", 1.3);
}
