/*
 * Writes each record as one flushed line under a mutex; without an output stream it does nothing.
 */
#include "platform/transcript.h"

namespace velmora {

void Transcript::Record(std::string_view line) {
  if (!out_) return;
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace velmora
