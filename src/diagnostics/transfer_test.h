// The data transmission test (window 5): copies a 10,300,000-byte test file
// to the import share and back, again and again, and compares the two by
// CRC-32, writing a running tally.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

struct App;

struct TransferTestTiming {
  std::chrono::milliseconds pause{1000};      // each of the three pauses of a pass
  std::chrono::milliseconds closePause{500};  // before the close deletes the copies
};

inline constexpr char kTestFileName[] = "Test.dat";
inline constexpr char kCopyFileName[] = "Test1.dat";
inline constexpr std::int64_t kTestFileSize = 10'300'000;

// Menu 402: opens window 5, writes the test file and starts the worker; a
// test that is running is ended first.
void StartTransferTest(App& app, TransferTestTiming timing = {});
// Close request of window 5: stops the worker, removes the copies and the
// test file, closes the window.
void CloseTransferTest(App& app, TransferTestTiming timing = {});

// 100,000 times the 103-character pattern; false when it cannot be written.
bool WriteTestFile(const std::filesystem::path& file);

struct TransferTally {
  std::int32_t passes = 0;
  std::int32_t good = 0;
  std::int32_t bad = 0;
  std::int64_t transferredKb = 0;  // 20118 per good pass; 64-bit so a long run cannot wrap
};
std::string TallyLine(const TransferTally& tally);

}  // namespace velmora
