// Start to first painted main window under Xvfb against a minimal FLTK
// program that paints one empty window of the same size, each a fresh process
// in the same run: the main window's layout and menus through the Toolkit
// model and the FLTK front end, and the program itself once it opens its
// window. Also idle resident memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "fltk/x_session.h"
#include "platform/fltk/fltk_frontend.h"
#include "platform/toolkit_model.h"
#include "ui/menus.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

namespace {

constexpr const char* kTitle = "Velmora  V3.25";

// The baseline: one empty window of the main window's outer size.
int PlainWindowMain() {
  Fl_Double_Window window(5, 5, 610, 525, kTitle);
  window.end();
  window.show();
  return Fl::run();
}

// The main window as the program builds it: menus, 23 gadgets, two images.
int FrontendWindowMain() {
  using namespace velmora;
  using K = GadgetKind;
  ToolkitModel model;
  FltkFrontend frontend(model);
  model.SetFrontend(&frontend);
  model.OpenWindow({0, 5, 5, 610, 500, kTitle, true});
  model.SetMenus(GermanMenu(), EnglishMenu());
  model.SetImage(29, Image(170, 120));
  const GadgetSpec gadgets[] = {
      {6, K::ImageButton, 220, 60, 170, 120, "", kNoFlags, {}, 29},
      {7, K::Text, 10, 10, 200, 15, "ComputerInfo"},
      {8, K::Frame, 10, 25, 200, 200, "", kSunken},
      {9, K::Ipv4Field, 20, 35, 180, 20, "0.0.0.0", kReadOnly},
      {10, K::Ipv4Field, 20, 65, 180, 20, "0.0.0.0", kReadOnly},
      {11, K::Text, 20, 95, 180, 20, "Linux", kCentred},
      {12, K::Text, 400, 10, 200, 15, "HifidelioInfo"},
      {13, K::Frame, 400, 25, 200, 200, "", kSunken},
      {14, K::Ipv4Field, 410, 35, 180, 20, "192.168.1.1"},
      {15, K::Text, 410, 65, 90, 20, "Seriennummer", kRightAligned},
      {16, K::TextField, 510, 63, 80, 20, "", kReadOnly | kCentred},
      {17, K::Text, 410, 90, 90, 20, "Softwareversion", kRightAligned},
      {18, K::TextField, 510, 88, 80, 20, "", kReadOnly | kCentred},
      {19, K::Text, 410, 115, 70, 20, "LAN MAC", kRightAligned},
      {20, K::TextField, 490, 113, 100, 20, "", kReadOnly | kCentred},
      {21, K::Text, 410, 140, 70, 20, "WLAN MAC", kRightAligned},
      {22, K::TextField, 490, 138, 100, 20, "", kReadOnly | kCentred},
      {23, K::Text, 410, 165, 90, 20, "Benutzer", kRightAligned},
      {24, K::TextField, 510, 162, 80, 20, "root", kCentred},
      {25, K::Text, 410, 190, 90, 20, "Passwort", kRightAligned},
      {26, K::TextField, 510, 188, 80, 20, "", kCentred | kMasked},
      {46, K::ProgressBar, 10, 227, 590, 20, "", kHidden},
      {27, K::TextArea, 10, 250, 590, 220, "", kReadOnly},
  };
  for (const auto& g : gadgets) model.AddGadget(0, g);
  model.AttachMenu(1);
  for (;;) model.WaitEvent(10);  // ended by the benchmark
}

double ResidentMb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

std::string self;

// Milliseconds from start to painted; -1 when it never painted.
double TimeToPaint(velmora::test::XSession& x, const std::vector<std::string>& argv, double* rssMb) {
  const auto start = std::chrono::steady_clock::now();
  const int pid = velmora::test::StartProgram(argv);
  const auto painted = x.WaitPainted(kTitle, 10000);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (rssMb && painted.found) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // idle
    *rssMb = ResidentMb(pid);
  }
  velmora::test::StopProgram(pid);
  return painted.found ? ms : -1;
}

// Runs `argv` against the plain window `runs` times; false when either did
// not paint.
bool Compare(velmora::test::XSession& x, const std::vector<std::string>& argv, benchmark::State& state,
             const std::string& prefix) {
  double measured = 0, plain = 0, rss = 0;
  int runs = 0;
  for (int i = 0; i < 5; ++i) {
    const double p = TimeToPaint(x, {self, "--plain-window"}, nullptr);
    const double v = TimeToPaint(x, argv, &rss);
    if (p < 0 || v < 0) return false;
    plain += p;
    measured += v;
    ++runs;
  }
  state.counters[prefix + "_ms"] = measured / runs;
  state.counters[prefix + "_plain_fltk_ms"] = plain / runs;
  state.counters[prefix + "_ratio"] = measured / plain;
  state.counters[prefix + "_idle_rss_mb"] = rss;
  return true;
}

void BM_StartToPaintedMainWindow(benchmark::State& state) {
  velmora::test::XSession x;
  if (!x.ok()) {
    state.SkipWithError(x.error().c_str());
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    if (!Compare(x, {self, "--frontend-window"}, state, "frontend")) {
      state.SkipWithError("the front end's window was not painted within 10 s");
      break;
    }
    // The program itself, when this build opens its window.
    if (!Compare(x, {VELMORA_BINARY, "--program-dir", dir.string()}, state, "program"))
      state.counters["program_opened_no_window"] = 1;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartToPaintedMainWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--plain-window") == 0) return PlainWindowMain();
  if (argc > 1 && std::strcmp(argv[1], "--frontend-window") == 0) return FrontendWindowMain();
  self = std::filesystem::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
