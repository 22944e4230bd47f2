// An FLTK image made from a model image; owns the pixels it points at.
#pragma once

#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <vector>

#include "platform/toolkit.h"

namespace velmora::fltk {

class RgbaImage {
 public:
  explicit RgbaImage(Image image);
  Fl_RGB_Image* get() { return image_.get(); }

 private:
  std::vector<unsigned char> pixels_;
  std::unique_ptr<Fl_RGB_Image> image_;
};

}  // namespace velmora::fltk
