// The network test (window 1): pings the device address continuously, counts
// answered and unanswered echoes and draws the round-trip times as a
// scrolling graph (image 37, with image 38 as scratch copy).
#pragma once

#include <chrono>
#include <cstdint>

namespace velmora {

struct App;

struct NetworkTestTiming {
  int echoTimeoutMs = 1000;
  std::chrono::milliseconds pause{100};
};

inline constexpr char kNetworkTestPayload[] = "Hifidelio bitte antworte mir";

// Menu 401: opens window 1 with a fresh graph and starts the worker; a test
// that is running is replaced.
void StartNetworkTest(App& app, NetworkTestTiming timing = {});
// Close request of window 1: stops the worker, closes the window, status 035,
// connect button enabled again.
void CloseNetworkTest(App& app);

// good / ((good + fail) / 100); the fields show it rounded half to even.
double PercentGood(double good, double fail);

}  // namespace velmora
