/*
 * Takes over the model's RGBA pixels and wraps them in an Fl_RGB_Image; empty or short data leaves
 * no image.
 */
#include "platform/fltk/rgba_image.h"

namespace velmora::fltk {

RgbaImage::RgbaImage(Image image) : pixels_(std::move(image.rgba)) {
  if (image.empty() || pixels_.size() < static_cast<size_t>(image.width) * image.height * 4) return;
  image_ = std::make_unique<Fl_RGB_Image>(pixels_.data(), image.width, image.height, 4);
}

}  // namespace velmora::fltk
