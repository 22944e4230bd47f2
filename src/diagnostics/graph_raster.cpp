#include "diagnostics/graph_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora::graph {
namespace {

std::uint8_t Channel(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// Rounds to the nearest integer; used only where ties cannot occur or where
// the even neighbour is wanted.
int RoundedQuotient(double t, double divisor) { return static_cast<int>(RoundHalfEven(t / divisor)); }

}  // namespace

Rgb BackgroundColour(int y) {
  const double p = std::clamp(y / 200.0, 0.0, 1.0);
  // Stops: 0 red, 0.5 yellow, 1 green.
  if (p <= 0.5) return {255, Channel(255.0 * p / 0.5), 0};
  return {Channel(255.0 * (1.0 - p) / 0.5), 255, 0};
}

void PaintBackground(Image& image) {
  for (int y = 0; y < image.height; ++y) {
    const Rgb c = BackgroundColour(y);
    for (int x = 0; x < image.width; ++x) image.SetPixel(x, y, c);
  }
}

Image InitialGraph() {
  Image image(kWidth, kHeight);
  PaintBackground(image);
  for (int row : kGridRows)
    for (int x = 0; x < kWidth; ++x) image.SetPixel(x, row, kGridColour);
  return image;
}

void ScrollLeft(const Image& previous, Image& next) {
  if (next.width != kWidth || next.height != kHeight) next = Image(kWidth, kHeight);
  PaintBackground(next);
  for (int row : kGridRows) next.SetPixel(kWidth - 1, row, kGridColour);
  // Drawing the old picture at x = -1: its first column falls off the left.
  const int rows = std::min(previous.height, kHeight);
  const int cols = std::min(previous.width - 1, kWidth - 1);
  for (int y = 0; y < rows; ++y) {
    const auto* src = &previous.rgba[(static_cast<size_t>(y) * previous.width + 1) * 4];
    auto* dst = &next.rgba[static_cast<size_t>(y) * kWidth * 4];
    std::copy(src, src + static_cast<size_t>(std::max(cols, 0)) * 4, dst);
  }
}

void DrawLine(Image& image, int x0, int y0, int x1, int y1, Rgb colour) {
  // Bresenham; SetPixel drops what lies outside the image.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (true) {
    image.SetPixel(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

int BarHeight(std::int32_t t, int previousBar) {
  if (t <= 9) return RoundedQuotient(t, 0.125);
  if (t <= 100) return RoundedQuotient(t, 0.625);
  if (t <= 999) return RoundedQuotient(t, 4.167);
  if (t == 1000) return 239;
  return previousBar;
}

std::int64_t RoundHalfEven(double value) {
  // The default rounding mode rounds ties to even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace velmora::graph
