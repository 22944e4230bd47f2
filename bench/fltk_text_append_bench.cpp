// 10 MB of captured output into a shown text area, 1 KB chunks as the
// appliance sends them, the windows catching up every 64 chunks, timed until
// the last text is in the display; against appending the same chunks to a
// plain string.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "fltk/x_session.h"
#include "platform/fltk/fltk_frontend.h"
#include "platform/toolkit_model.h"

namespace {

using namespace velmora;

constexpr size_t kTotal = 10 * 1024 * 1024;
constexpr size_t kChunk = 1024;
constexpr int kChunksPerPass = 64;

std::string Chunk(size_t n) {
  std::string line = "Zeile " + std::to_string(n) + ": 16:   1234567   IO-APIC   16-fasteoi   ehci_hcd:usb1\r\n";
  std::string chunk;
  while (chunk.size() + line.size() <= kChunk) chunk += line;
  chunk.resize(kChunk, ' ');
  return chunk;
}

void BM_AppendTenMegabytes(benchmark::State& state) {
  test::XSession x;
  if (!x.ok()) {
    state.SkipWithError(x.error().c_str());
    return;
  }
  ToolkitModel model;
  FltkFrontend frontend(model);
  model.SetFrontend(&frontend);
  model.OpenWindow({2, 635, 5, 540, 500, "Output ", true});
  model.AddGadget(2, {.id = 43, .kind = GadgetKind::TextArea, .x = 10, .y = 10, .w = 520, .h = 480});
  model.ScrollToEnd(43);
  for (int i = 0; i < 500 && !frontend.IsPainted(2); ++i) frontend.Pump(10);
  const std::string chunk = Chunk(7);

  double window = 0, plain = 0, flushing = 0;
  int runs = 0;
  for (auto _ : state) {
    model.SetText(43, "");
    frontend.Flush();
    auto start = std::chrono::steady_clock::now();
    auto flushTimed = [&] {
      const auto f = std::chrono::steady_clock::now();
      frontend.Flush();
      flushing += std::chrono::duration<double>(std::chrono::steady_clock::now() - f).count();
    };
    for (size_t done = 0, n = 0; done < kTotal; done += kChunk, ++n) {
      model.AppendText(43, chunk);
      if (n % kChunksPerPass == kChunksPerPass - 1) flushTimed();
    }
    flushTimed();
    // Text held back for the repaint interval counts until it is shown.
    for (int i = 0; i < 1000 && !frontend.TextShown(); ++i) frontend.Pump(1);
    const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    start = std::chrono::steady_clock::now();
    std::string text;
    for (size_t done = 0; done < kTotal; done += kChunk) text.append(chunk);
    benchmark::DoNotOptimize(text.data());
    const double p = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    window += w;
    plain += p;
    ++runs;
    state.SetIterationTime(w);
  }
  state.counters["window_ms"] = window / runs * 1000;
  state.counters["plain_string_ms"] = plain / runs * 1000;
  state.counters["ratio"] = window / plain;
  state.counters["of_which_windows_ms"] = flushing / runs * 1000;
}
BENCHMARK(BM_AppendTenMegabytes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
