// A pause that a stop request cuts short.
#pragma once

#include <chrono>
#include <stop_token>

namespace velmora {

// Waits `duration` or until a stop is requested; true when not stopped.
bool StoppablePause(std::stop_token stop, std::chrono::milliseconds duration);

}  // namespace velmora
