// The network test's graph: a 440 x 240 raster over a red-yellow-green
// background that scrolls left by one pixel per echo. The picture itself is
// the history; no list of past values is kept.
#pragma once

#include <cstdint>

#include "platform/toolkit.h"

namespace velmora::graph {

inline constexpr int kWidth = 440;
inline constexpr int kHeight = 240;
inline constexpr Rgb kGridColour{0, 0, 0};
inline constexpr Rgb kCurveColour{12, 15, 243};
inline constexpr int kGridRows[] = {0, 80, 160, 239};

// Background colour of row y: red at row 0, yellow at row 100, green from
// row 200 down.
Rgb BackgroundColour(int y);
void PaintBackground(Image& image);
// A fresh graph: background and the grid lines across the whole width.
Image InitialGraph();
// One scroll step: `next` becomes the previous picture moved one pixel to the
// left, with a fresh background column (and its grid pixels) at the right.
void ScrollLeft(const Image& previous, Image& next);
// Straight line between two points; pixels outside the image are dropped.
void DrawLine(Image& image, int x0, int y0, int x1, int y1, Rgb colour);

// Height in pixels of the curve point for a round trip of t ms. Each range
// has its own scale; an unanswered echo (t = 1000) is 239; longer times keep
// the previous height.
int BarHeight(std::int32_t t, int previousBar);
// Whole number, an exact half going to the even neighbour.
std::int64_t RoundHalfEven(double value);

}  // namespace velmora::graph
