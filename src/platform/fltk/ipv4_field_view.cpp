// IPv4 field: four boxes of 0..255 separated by dots; its text is the
// unpadded dotted form.
#include "platform/fltk/gadget_view.h"
#include "platform/fltk/ipv4_text.h"
#include "platform/fltk/look.h"

#include <array>
#include <cstdlib>

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Int_Input.H>

namespace velmora::fltk {
namespace {

// One box; a dot or a full box moves on to the next one.
class OctetInput : public Fl_Int_Input {
 public:
  // Three characters are enough for any value from 0 to 255.
  OctetInput(int x, int y, int w, int h) : Fl_Int_Input(x, y, w, h) {
    maximum_size(3);
    box(FL_FLAT_BOX);
    textsize(kTextSize);
  }
  Fl_Widget* next = nullptr;
  int handle(int event) override {
    // A dot or a keypad dot moves to the next box only when this one holds digits; the key is
    // consumed either way.
    if (event == FL_KEYBOARD && next && (Fl::event_text()[0] == '.' || Fl::event_key() == FL_KP + '.')) {
      if (size() > 0) next->take_focus();
      return 1;
    }
    return Fl_Int_Input::handle(event);
  }
};

class Ipv4FieldView : public GadgetView {
 public:
  Ipv4FieldView(Fl_Group* group, std::array<OctetInput*, 4> boxes, int id, GadgetEvents& events)
      : GadgetView(group), boxes_(boxes), id_(id), events_(events) {
    for (auto* b : boxes_) {
      // The callback runs on every edit, so the model follows each keystroke.
      b->when(FL_WHEN_CHANGED);
      b->callback(&Ipv4FieldView::Changed, this);
    }
  }

 protected:
  void ApplyContent(const GadgetChange& c) override {
    const Ipv4Parts wanted = ParseIpv4(c.state.text);
    // The comparison is numeric, so a box showing 010 counts as 10 and keeps its text and cursor.
    if (initialised_ && wanted == Shown()) return;  // the model echoes the user's own change
    initialised_ = true;
    for (int i = 0; i < 4; ++i) boxes_[i]->value(std::to_string(wanted[i]).c_str());
  }

 private:
  Ipv4Parts Shown() const {
    Ipv4Parts parts{};
    // An empty box reads as 0.
    for (int i = 0; i < 4; ++i) parts[i] = std::atoi(boxes_[i]->value());
    return parts;
  }

  static void Changed(Fl_Widget* w, void* data) {
    auto* self = static_cast<Ipv4FieldView*>(data);
    auto* box = static_cast<OctetInput*>(w);
    // Values above 255 are clamped, so 300 becomes 255 with the cursor at the end.
    if (std::atoi(box->value()) > 255) {
      box->value("255");
      box->position(box->size());
    }
    // Automatic advance happens only while this box has the focus.
    if (box->size() == 3 && box->next && Fl::focus() == box) box->next->take_focus();
    // Each edit reports the whole address, never a single octet.
    self->events_.TextEdited(self->id_, FormatIpv4(self->Shown()));
  }

  std::array<OctetInput*, 4> boxes_;
  bool initialised_ = false;
  int id_;
  GadgetEvents& events_;
};

}  // namespace

std::unique_ptr<GadgetView> MakeIpv4FieldView(const GadgetSpec& s, int yOffset, GadgetEvents& events) {
  const int y = s.y + yOffset;
  auto* group = new Fl_Group(s.x, y, s.w, s.h);
  group->box(FL_DOWN_BOX);
  group->color(FL_BACKGROUND2_COLOR);
  const int dx = Fl::box_dx(FL_DOWN_BOX), dy = Fl::box_dy(FL_DOWN_BOX);
  const int innerW = s.w - Fl::box_dw(FL_DOWN_BOX), innerH = s.h - Fl::box_dh(FL_DOWN_BOX);
  // With an innerW of 100, cell is 25: the first three boxes are 19 pixels wide plus a 6-pixel
  // dot, and the last takes the remaining 25.
  const int cell = innerW / 4;
  std::array<OctetInput*, 4> boxes{};
  for (int i = 0; i < 4; ++i) {
    const int bx = s.x + dx + i * cell;
    const int bw = (i == 3 ? innerW - 3 * cell : cell) - (i < 3 ? 6 : 0);
    boxes[i] = new OctetInput(bx, y + dy, bw, innerH);
    if (i < 3) {
      auto* dot = new Fl_Box(bx + bw, y + dy, 6, innerH, ".");
      dot->box(FL_FLAT_BOX);
      dot->color(FL_BACKGROUND2_COLOR);
      dot->labelsize(kTextSize);
    }
  }
  // Chains each box to the next for the dot and auto-advance handling; the last box has none.
  for (int i = 0; i < 3; ++i) boxes[i]->next = boxes[i + 1];
  if (s.flags & kReadOnly) {
    for (auto* b : boxes) b->readonly(1);
  }
  group->end();
  return std::make_unique<Ipv4FieldView>(group, boxes, s.id, events);
}

}  // namespace velmora::fltk
