// CRC-32 fingerprint of a file, read in blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace velmora {

// The zlib crc32 of the whole content; nothing for a file that cannot be
// opened (it counts as 0, but never as a match). A read error ends the
// content where it happened.
std::optional<std::uint32_t> FileFingerprint(const std::filesystem::path& file);

}  // namespace velmora
