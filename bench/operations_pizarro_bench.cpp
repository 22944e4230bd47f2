// The pizarro scan of an 8 MB program (two patterns, overlapping blocks,
// progress bar kept current) against a plain memmem scan of the same file in
// the same 4,096-byte blocks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "diagnostics_ratio.h"
#include "operations/pizarro_scan.h"
#include "platform/share_fs.h"
#include "platform/toolkit_model.h"

namespace {

// The file size, and the progress bar's maximum in PizarroScan.
constexpr size_t kSize = 8 * 1024 * 1024;
// kOld is the pattern both scans look for and kNew the one the scan writes. The file holds only
// kNew, so PizarroScan should report it as already patched.
const velmora::PizarroPattern kOld = velmora::MakePizarroPattern("//www.example-a.com");
const velmora::PizarroPattern kNew = velmora::MakePizarroPattern("//yp.example-b.com");

// Built once per process under a name with the process id, and removed at exit by the atexit
// handler.
const std::filesystem::path& Program() {
  static const std::filesystem::path file = [] {
    auto p = std::filesystem::temp_directory_path() / ("velmora-pizarro-" + std::to_string(::getpid()));
    std::string bytes(kSize, '\0');
    // Program-like bytes with many slashes, and the new pattern near the end,
    // so that every run reads the whole file and writes nothing.
    for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
    // A slash every 97 bytes, so scans meet many possible starts of patterns that begin with two
    // slashes.
    for (size_t i = 0; i < kSize; i += 97) bytes[i] = '/';
    // kNew starts 5,000 bytes before the end, so the scan reads almost the whole file before it
    // finds it.
    std::memcpy(bytes.data() + kSize - 5000, kNew.data(), kNew.size());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::atexit([] { std::filesystem::remove(Program()); });
    return p;
  }();
  return file;
}

std::unique_ptr<velmora::ShareFs> LocalFs() {
  velmora::ShareConfig config;
  config.localDir = std::filesystem::temp_directory_path();
  return velmora::MakeShareFs(config);
}

// Reads non-overlapping blocks of kPizarroBlockSize and counts the blocks that contain kOld. A
// match split across two blocks is not seen, unlike in the scan's overlapping blocks.
void PlainMemmem(benchmark::State& state) {
  auto fs = LocalFs();
  std::vector<char> block(velmora::kPizarroBlockSize);
  for (auto _ : state) {
    auto file = fs->Open(Program().string(), velmora::OpenMode::Read);
    size_t found = 0;
    while (std::int64_t n = file->Read(block.data(), block.size())) {
      if (n < 0) break;
      found += memmem(block.data(), static_cast<size_t>(n), kOld.data(), kOld.size()) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

// A progress bar on a headless model is updated at each progress callback, with pending events
// dropped each time. The compared time therefore includes this UI work.
void PizarroScan(benchmark::State& state) {
  auto fs = LocalFs();
  velmora::ToolkitModel ui;
  ui.OpenWindow({0, 0, 0, 100, 100, "main", false});
  ui.AddGadget(0, {46, velmora::GadgetKind::ProgressBar, 0, 0, 100, 10});
  ui.SetProgressMax(46, kSize);
  velmora::PizarroScanCallbacks callbacks;
  callbacks.onProgress = [&](std::int64_t offset) {
    ui.SetProgressValue(46, offset);
    ui.DropPendingEvents();
  };
  for (auto _ : state) {
    // Opened read-write because the scan may patch. With only kNew present, nothing is written,
    // and the file stays the same for the next iteration.
    auto file = fs->Open(Program().string(), velmora::OpenMode::ReadWrite);
    auto result = velmora::ScanAndPatchPizarro(*file, kOld, kNew, callbacks);
    // One alreadyPatched match means the single kNew copy was found.
    if (result.alreadyPatched != 1) state.SkipWithError("pattern not found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

BENCHMARK(PlainMemmem)->Unit(benchmark::kMillisecond);
BENCHMARK(PizarroScan)->Unit(benchmark::kMillisecond);

}  // namespace

// Prints PizarroScan's mean time over PlainMemmem's, against a target of 3.0.
int main(int argc, char** argv) {
  return velmora::bench::RunWithRatio(argc, argv, "PizarroScan", "PlainMemmem", 3.0);
}
