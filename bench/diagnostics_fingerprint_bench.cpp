// Fingerprinting the transmission test's file against merely reading it in
// the same blocks: the CRC-32 should cost little over the reading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "diagnostics/file_fingerprint.h"
#include "diagnostics/transfer_test.h"
#include "diagnostics_ratio.h"

namespace {

// Writes the test file once, on first use, under a per-process name, and aborts if it cannot. An
// atexit handler removes the file at program end.
const std::filesystem::path& TestFile() {
  static const std::filesystem::path file = [] {
    auto p = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()) + ".dat");
    if (!velmora::WriteTestFile(p)) std::abort();
    std::atexit([] { std::filesystem::remove(TestFile()); });
    return p;
  }();
  return file;
}

void ReadOnly(benchmark::State& state) {
  std::vector<unsigned char> block(1 << 20);
  for (auto _ : state) {
    // Opened fresh in each iteration and closed by the fclose deleter. With buffering off, each
    // fread reads straight into the 1 MiB block.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(TestFile().c_str(), "rb"), std::fclose);
    std::setvbuf(in.get(), nullptr, _IONBF, 0);
    size_t total = 0;
    while (size_t n = std::fread(block.data(), 1, block.size(), in.get())) total += n;
    benchmark::DoNotOptimize(total);
  }
  // Counts the fixed kTestFileSize for each iteration, not the bytes actually read.
  state.SetBytesProcessed(state.iterations() * velmora::kTestFileSize);
}

void Fingerprint(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velmora::FileFingerprint(TestFile()));
  state.SetBytesProcessed(state.iterations() * velmora::kTestFileSize);
}

BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(Fingerprint)->Unit(benchmark::kMillisecond);

}  // namespace

// After the console table, prints the ratio of Fingerprint's mean time to ReadOnly's, with 1.2 as
// the target.
int main(int argc, char** argv) {
  return velmora::bench::RunWithRatio(argc, argv, "Fingerprint", "ReadOnly", 1.2);
}
