/*
 * Runs a name lookup on a detached thread and waits up to a bound or a stop. The thread and the
 * waiter share one record through shared_ptr, so either may finish last.
 */
#include "diagnostics/bounded_name_lookup.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

std::optional<std::string> LookupNameWithin(const NameLookup& lookup, std::uint32_t address,
                                            std::chrono::milliseconds bound, std::stop_token stop) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable_any done;
    bool finished = false;
    std::optional<std::string> name;
  };
  auto shared = std::make_shared<Shared>();
  try {
    // Detached: an abandoned lookup keeps only its own shared record alive.
    std::thread([shared, lookup, address] {
      auto name = lookup(address);
      std::lock_guard lock(shared->mutex);
      shared->name = std::move(name);
      shared->finished = true;
      shared->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // If no thread can be started, the lookup is not tried at all.
    return std::nullopt;
  }
  std::unique_lock lock(shared->mutex);
  // wait_for returns false on a timeout or a stop before the thread finished.
  if (!shared->done.wait_for(lock, stop, bound, [&] { return shared->finished; })) return std::nullopt;
  return shared->name;
}

}  // namespace velmora
