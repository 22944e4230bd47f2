/*
 * Computes the zlib CRC-32 of a file's content by reading it in 1 MiB blocks. A file that cannot
 * be opened gives no value.
 */
#include "diagnostics/file_fingerprint.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace velmora {

std::optional<std::uint32_t> FileFingerprint(const std::filesystem::path& file) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!in) return std::nullopt;
  // Without stdio buffering each fread goes into the block directly.
  std::setvbuf(in.get(), nullptr, _IONBF, 0);  // the block below is the buffer
  std::vector<unsigned char> block(1 << 20);
  uLong crc = crc32(0L, Z_NULL, 0);
  while (true) {
    const size_t n = std::fread(block.data(), 1, block.size(), in.get());
    // fread returns 0 both at the end of the file and on a read error.
    if (n == 0) break;
    crc = crc32(crc, block.data(), static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace velmora
