/*
 * Registers a label type that draws and measures text literally, maps FLTK's standard sans and
 * mono faces to DejaVu faces, and sets the default label size.
 */
#include "platform/fltk/look.h"

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace velmora::fltk {
namespace {

void DrawLiteral(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
  // fl_draw_shortcut is global state, so it is saved, switched off for this one call and restored,
  // which leaves other label types unaffected.
  const char saved = fl_draw_shortcut;
  fl_draw_shortcut = 0;
  fl_font(label->font, label->size);
  fl_color(label->color);
  // The final 0 turns off '@' symbol drawing.
  fl_draw(label->value, x, y, w, h, align, label->image, 0);
  fl_draw_shortcut = saved;
}

void MeasureLiteral(const Fl_Label* label, int& w, int& h) {
  const char saved = fl_draw_shortcut;
  fl_draw_shortcut = 0;
  fl_font(label->font, label->size);
  fl_measure(label->value, w, h, 0);
  fl_draw_shortcut = saved;
}

}  // namespace

void SetUpLook() {
  Fl::set_labeltype(kLiteralLabel, DrawLiteral, MeasureLiteral);
  // Xft face names: the first character selects the style.
  Fl::set_font(FL_HELVETICA, " DejaVu Sans");
  Fl::set_font(FL_HELVETICA_BOLD, "BDejaVu Sans");
  Fl::set_font(FL_HELVETICA_ITALIC, "IDejaVu Sans");
  Fl::set_font(FL_HELVETICA_BOLD_ITALIC, "PDejaVu Sans");
  Fl::set_font(FL_COURIER, " DejaVu Sans Mono");
  Fl::set_font(FL_COURIER_BOLD, "BDejaVu Sans Mono");
  Fl::set_font(FL_COURIER_ITALIC, "IDejaVu Sans Mono");
  Fl::set_font(FL_COURIER_BOLD_ITALIC, "PDejaVu Sans Mono");
  FL_NORMAL_SIZE = kTextSize;
}

}  // namespace velmora::fltk
