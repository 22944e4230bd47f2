// A name lookup that gives up after a bound or on a stop request.
#pragma once

#include <chrono>
#include <stop_token>

#include "diagnostics/device_search.h"

namespace velmora {

// Runs lookup on a thread of its own; when it does not answer within bound
// (or the caller stops) the answer is abandoned and nothing is returned.
std::optional<std::string> LookupNameWithin(const NameLookup& lookup, std::uint32_t address,
                                            std::chrono::milliseconds bound, std::stop_token stop);

}  // namespace velmora
