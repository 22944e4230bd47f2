/*
 * Pauses for a duration unless a stop comes first, and tells the caller whether to go on.
 */
#include "diagnostics/stoppable_pause.h"

#include <condition_variable>
#include <mutex>

namespace velmora {

bool StoppablePause(std::stop_token stop, std::chrono::milliseconds duration) {
  if (duration.count() > 0) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate never holds, so only the timeout or a stop request ends the wait.
    wake.wait_for(lock, stop, duration, [] { return false; });
  }
  return !stop.stop_requested();
}

}  // namespace velmora
