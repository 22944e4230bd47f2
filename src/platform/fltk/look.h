// Fonts, sizes and the label type shared by every mirrored widget.
#pragma once

#include <FL/Enumerations.H>

namespace velmora::fltk {

// Labels drawn as they are: no '@' symbols, no '&' underlines, since menu
// texts, captions and addresses may contain both.
constexpr Fl_Labeltype kLiteralLabel = FL_FREE_LABELTYPE;

constexpr Fl_Fontsize kTextSize = 11;
constexpr Fl_Font kTextAreaFont = FL_COURIER;

// Registers the literal label type and maps FLTK's sans and mono faces to
// DejaVu, whose glyphs cover the German umlauts. Main thread, once.
void SetUpLook();

}  // namespace velmora::fltk
