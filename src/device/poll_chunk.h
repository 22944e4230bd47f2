// Reception in chunks of at most 1024 bytes.
#pragma once

#include <stop_token>
#include <string>

namespace velmora {

struct App;

inline constexpr size_t kChunkBytes = 1024;

struct PolledChunk {
  enum class Kind { NoData, NoBuffer, Chunk, Closed };
  Kind kind = Kind::NoData;
  std::string raw;  // Chunk: the bytes as received, telnet commands included
};

// Waits up to waitMs for the session's connection to have data (waking as
// soon as it does) and receives one chunk. Closed: no connection, or the peer
// ended the stream or the socket failed.
PolledChunk PollChunk(App& app, int waitMs, std::stop_token stop = {});

}  // namespace velmora
