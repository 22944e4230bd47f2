// The data transmission test's transfer: a 10,300,000-byte file to the SMB
// share and back, through ShareFs and, as the baseline, through Debian's
// smbclient command against the same private smbd. Prints the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/share_fs.h"
#include "share/import_share.h"
#include "share/private_smbd.h"

// Passed to posix_spawnp so smbclient inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Both benchmarks move this many bytes each way per pass.
constexpr size_t kFileSize = 10300000;

// Shared state the benchmarks reach through setup. main fills it in before running them and clears
// the pointer afterwards.
struct Setup {
  std::unique_ptr<velmora::test::PrivateSmbd> smbd;
  fs::path pcDir;
  std::unique_ptr<velmora::ShareFs> share;
};
Setup* setup = nullptr;

// Runs smbclient against the private smbd's import share on loopback, as guest with an empty
// password, with output sent to /dev/null. Returns true only if it started and exited with status
// 0.
bool RunSmbclient(const std::string& commands) {
  std::string service = "//127.0.0.1/import";
  std::string port = std::to_string(setup->smbd->port());
  std::vector<std::string> args = {"smbclient", service,      "-p", port, "-U", "guest%", "-N",
                                   "-c",        commands,     "-d", "0"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  // posix_spawnp looks up smbclient on PATH. A non-zero rc means it never started, so there is no
  // child to wait for.
  int rc = ::posix_spawnp(&pid, "smbclient", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Compares the two files byte by byte. A file that is shorter or longer than Test.dat compares
// unequal.
bool SameAsTestFile(const fs::path& file) {
  std::ifstream a(setup->pcDir / "Test.dat", std::ios::binary), b(file, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {});
}

// Copy to the share, move back: what one pass of the data transmission test does.
void BM_ShareFs(benchmark::State& state) {
  const std::string local = (setup->pcDir / "Test.dat").string();
  const std::string back = (setup->pcDir / "Test1.dat").string();
  // The remote name of Test1.dat on the loopback host's share.
  const std::string remote = velmora::SharePath("127.0.0.1", "Test1.dat");
  for (auto _ : state) {
    // Copy then Move, so the share has no Test1.dat after each pass and every Copy starts from the
    // same state. The first failure stops the loop.
    if (!setup->share->Copy(local, remote) || !setup->share->Move(remote, back)) {
      state.SkipWithError("ShareFs transfer failed");
      break;
    }
  }
  // Only the file from the last pass is checked.
  if (!SameAsTestFile(back)) state.SkipWithError("the file came back altered");
  // Each pass carries the file there and back, hence twice kFileSize.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize * 2));
}

// The same with smbclient: put, get, delete.
void BM_Smbclient(benchmark::State& state) {
  const std::string back = (setup->pcDir / "Test1.dat").string();
  // One smbclient process per iteration does put, get and del, so each pass also pays for its
  // start and login.
  const std::string commands = "put " + (setup->pcDir / "Test.dat").string() + " Test1.dat; get Test1.dat " + back +
                               "; del Test1.dat";
  // Removes the Test1.dat left by BM_ShareFs, so the check after the loop sees only what smbclient
  // fetched.
  fs::remove(back);
  for (auto _ : state) {
    if (!RunSmbclient(commands)) {
      state.SkipWithError("smbclient failed");
      break;
    }
  }
  if (!SameAsTestFile(back)) state.SkipWithError("the file came back altered");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize * 2));
}

// smbclient's start and login alone, to read its transfer time apart.
void BM_SmbclientConnectOnly(benchmark::State& state) {
  // pwd needs only a session, so this measures the start and login cost that main subtracts.
  for (auto _ : state) {
    if (!RunSmbclient("pwd")) {
      state.SkipWithError("smbclient failed");
      break;
    }
  }
}

// Real time, because the work happens in smbd and in child processes, which this thread's CPU time
// would not count.
BENCHMARK(BM_ShareFs)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Smbclient)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SmbclientConnectOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Keeps the mean real time of each benchmark for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Tabular output prints user counters as columns.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // Keyed by function name; if a name has several iteration runs, the last one wins. The time
      // is in the benchmark's display unit, milliseconds here.
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) ms[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> ms;
};

}  // namespace

// Flags are parsed first. Then smbd is started, the directory is made, Test.dat is written and
// ShareFs is configured. setup is published last, just before the benchmarks run.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup s;
  s.smbd = std::make_unique<velmora::test::PrivateSmbd>();
  if (!s.smbd->error().empty()) {
    std::fprintf(stderr, "share_copy_bench: no smbd: %s\n", s.smbd->error().c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the directory; if it fails, the program exits
  // with 1.
  if (!::mkdtemp(pattern.data())) return 1;
  s.pcDir = pattern;
  {
    std::string bytes(kFileSize, '\0');
    unsigned x = 12345;
    // Each byte is the high bits of the next value of a fixed-seed recurrence, so every run writes
    // the same file.
    for (auto& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(s.pcDir / "Test.dat", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  velmora::ShareConfig config;
  // ShareFs is told only the private smbd's port.
  config.smbPort = s.smbd->port();
  s.share = velmora::MakeShareFs(config);
  setup = &s;

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark that did not run gives 0, which suppresses the ratio lines below.
  auto get = [&](const char* name) { return reporter.ms.count(name) ? reporter.ms[name] : 0.0; };
  double ours = get("BM_ShareFs"), theirs = get("BM_Smbclient"), connect = get("BM_SmbclientConnectOnly");
  if (ours > 0 && theirs > 0) {
    // For example, 400 ms with smbclient over 200 ms with ShareFs prints 2.00.
    std::printf("ratio smbclient / ShareFs time: %.2f (above 1: ShareFs is faster)\n", theirs / ours);
    if (connect > 0 && theirs > connect) {
      // For example, (400 − 150 ms connect) over 200 ms prints 1.25.
      std::printf("ratio without smbclient's start and login: %.2f\n", (theirs - connect) / ours);
    }
  }
  benchmark::Shutdown();
  // Cleared before s goes out of scope. remove_all takes an error_code, so a failed cleanup does
  // not throw.
  setup = nullptr;
  std::error_code ec;
  fs::remove_all(s.pcDir, ec);
  return 0;
}
