// The job database analysis of a 50 MB database (records split at LF, CR and
// zero bytes, the song rule, every song appended to the output text area)
// against a plain count of line feeds in the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "diagnostics_ratio.h"
#include "app/app.h"
#include "operations/job_records.h"
#include "operations/operation_support.h"
#include "platform/os_services.h"
#include "ui/ids.h"
#include "ui/output_window.h"
#include "platform/share_fs.h"
#include "platform/toolkit_model.h"

namespace {

constexpr size_t kSize = 50 * 1024 * 1024;

// A job: its song record, then `filler` bytes of other records (binary
// fields split by zero bytes, text lines).
std::filesystem::path MakeDatabase(const char* name, size_t filler) {
  auto p = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
  std::ofstream out(p, std::ios::binary);
  std::string other;
  for (size_t i = 0; other.size() < filler; ++i)
    other += "job=" + std::to_string(i) + " state=pending flags=" + std::string(i % 7, '\x03') + '\0' + "\r\n";
  other.resize(filler);
  size_t written = 0;
  for (int id = 0; written < kSize; ++id) {
    std::string record = std::string("\x01/data/music/Artist ") + std::to_string(id % 500) + "/Album/" +
                         std::to_string(id) + " Title.mp3\x02" + std::string(1, '\0') + other;
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
    written += record.size();
  }
  return p;
}

// Jobs with a few hundred bytes of other records each.
const std::filesystem::path& Database() {
  static const std::filesystem::path file = MakeDatabase("velmora-jobdb-", 400);
  return file;
}
// Nothing but songs: about 30 MB of text for the output window.
const std::filesystem::path& SongsOnly() {
  static const std::filesystem::path file = MakeDatabase("velmora-songdb-", 20);
  return file;
}

std::unique_ptr<velmora::ShareFs> LocalFs() {
  velmora::ShareConfig config;
  config.localDir = std::filesystem::temp_directory_path();
  return velmora::MakeShareFs(config);
}

void PlainLineCount(benchmark::State& state) {
  auto fs = LocalFs();
  std::vector<char> block(64 * 1024);
  for (auto _ : state) {
    auto file = fs->Open(Database().string(), velmora::OpenMode::Read);
    size_t lines = 0;
    while (std::int64_t n = file->Read(block.data(), block.size())) {
      if (n < 0) break;
      const char* p = block.data();
      const char* end = p + n;
      while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
        ++lines;
        ++p;
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

// The operation's own display path: song lines into the output window of a
// headless program.
void Analyse(benchmark::State& state, const std::filesystem::path& database) {
  auto fs = LocalFs();
  const auto dir = std::filesystem::temp_directory_path() / ("velmora-jobapp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  velmora::LinuxOsOptions options;
  options.headless = true;
  options.programDir = dir;
  auto os = velmora::MakeLinuxOsServices(options);
  velmora::SecretStore secrets(dir / "key");
  for (auto _ : state) {
    velmora::ToolkitModel ui;
    velmora::App app(ui, *os, secrets);
    velmora::OpenOutputWindow(app);
    ui.SetTextColour(velmora::ids::kOutputText, {255, 0, 0});
    auto file = fs->Open(database.string(), velmora::OpenMode::Read);
    velmora::OutputLines lines(app);
    long long songs = velmora::AnalyseJobRecords(*file, [&](std::string_view song) { lines.Add(song); });
    lines.Flush();
    benchmark::DoNotOptimize(songs);
  }
  std::filesystem::remove_all(dir);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void JobAnalysis(benchmark::State& state) { Analyse(state, Database()); }
void JobAnalysisSongsOnly(benchmark::State& state) { Analyse(state, SongsOnly()); }

BENCHMARK(PlainLineCount)->Unit(benchmark::kMillisecond);
BENCHMARK(JobAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(JobAnalysisSongsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::atexit([] {
    std::filesystem::remove(Database());
    std::filesystem::remove(SongsOnly());
  });
  return velmora::bench::RunWithRatio(argc, argv, "JobAnalysis", "PlainLineCount", 3.0);
}
