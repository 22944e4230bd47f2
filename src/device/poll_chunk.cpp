/*
 * Turns one receive on the session's connection into a PolledChunk, mapping the receive statuses
 * and a failed buffer allocation onto its four kinds.
 */
#include "device/poll_chunk.h"

#include <new>

#include "app/app.h"

namespace velmora {

PolledChunk PollChunk(App& app, int waitMs, std::stop_token stop) {
  auto connection = app.state.session.Connection();
  if (!connection) return {PolledChunk::Kind::Closed, {}};
  ReceiveResult r;
  try {
    r = connection->Receive(kChunkBytes, waitMs, stop);
  } catch (const std::bad_alloc&) {
    // A failed allocation becomes NoBuffer and does not close the connection.
    return {PolledChunk::Kind::NoBuffer, {}};
  }
  switch (r.status) {
    case ReceiveResult::Status::Data: return {PolledChunk::Kind::Chunk, std::move(r.bytes)};
    case ReceiveResult::Status::Closed: return {PolledChunk::Kind::Closed, {}};
    case ReceiveResult::Status::NoData: break;
  }
  // NoData reaches here, and the default PolledChunk has kind NoData.
  return {};
}

}  // namespace velmora
