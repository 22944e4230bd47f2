// Console output plus one closing line: the mean real time of a benchmark
// over that of its baseline in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace velmora::bench {

// Sums each benchmark's adjusted real time over its iteration runs, skipping errored runs and
// aggregates. After all output, prints the measured mean divided by the baseline mean.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string measured, std::string baseline, double target)
      : measured_(std::move(measured)), baseline_(std::move(baseline)), target_(target) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        // Keyed by the full benchmark name, so a suffix such as /real_time must be part of the
        // names passed in.
        auto& [sum, n] = times_[run.benchmark_name()];
        sum += run.GetAdjustedRealTime();
        ++n;
      }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto m = times_.find(measured_), b = times_.find(baseline_);
    // Nothing is printed when either name never ran or the baseline's sum is not positive.
    if (m == times_.end() || b == times_.end() || b->second.first <= 0) return;
    // Example: measured runs of 12 and 14 ms average 13, and a baseline of 10 ms gives a ratio of
    // 1.30.
    const double ratio = (m->second.first / m->second.second) / (b->second.first / b->second.second);
    std::printf("ratio %s / %s: %.2f (target %.2f or less)\n", measured_.c_str(), baseline_.c_str(), ratio,
                target_);
  }

 private:
  std::string measured_, baseline_;
  double target_;
  std::map<std::string, std::pair<double, int>> times_;
};

// Returns 0 whatever the ratio is; the target is only printed beside it, never checked.
inline int RunWithRatio(int argc, char** argv, const char* measured, const char* baseline, double target) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(measured, baseline, target);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace velmora::bench
