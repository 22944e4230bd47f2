/*
 * Converts between PNG data and the toolkit's Image using libpng's simplified API. Decoding always
 * produces 8-bit RGBA, and encoding writes 8-bit RGB.
 */
#include "platform/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace velmora {

std::optional<Image> DecodePng(std::string_view bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  // Sides of zero or over 16384 are refused before the pixel buffer is allocated.
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    return std::nullopt;
  }
  Image image(static_cast<int>(png.width), static_cast<int>(png.height));
  // Row stride 0 lets libpng use the packed row width of four bytes per pixel, matching the layout
  // WritePng reads.
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

bool WritePng(const Image& image, const std::filesystem::path& file) {
  // An empty image is refused rather than written.
  if (image.empty()) return false;
  std::vector<std::uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
  // Drops alpha: each 4-byte RGBA pixel becomes 3 RGB bytes.
  for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
    rgb[i * 3] = image.rgba[i * 4];
    rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace velmora
