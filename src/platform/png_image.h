// PNG decoding and encoding of toolkit images (libpng).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/toolkit.h"

namespace velmora {

// Any PNG in, 8-bit RGBA out; nullopt for bytes that are not a valid PNG.
std::optional<Image> DecodePng(std::string_view bytes);
// Writes an 8-bit RGB PNG; false on failure.
bool WritePng(const Image& image, const std::filesystem::path& file);

}  // namespace velmora
