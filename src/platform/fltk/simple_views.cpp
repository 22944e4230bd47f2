// The gadget kinds that map onto one plain FLTK widget each.
#include "platform/fltk/display_text.h"
#include "platform/fltk/gadget_view.h"
#include "platform/fltk/look.h"
#include "platform/fltk/rgba_image.h"

#include <algorithm>

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/fl_draw.H>

namespace velmora::fltk {

void GadgetView::Apply(const GadgetChange& change) {
  ApplyContent(change);
  const GadgetState& g = change.state;
  if (g.enabled != (widget_->active() != 0)) g.enabled ? widget_->activate() : widget_->deactivate();
  if (g.visible != (widget_->visible() != 0)) g.visible ? widget_->show() : widget_->hide();
  revision = g.revision;
  textResets = g.textResets;
}

namespace {

Fl_Align HorizontalAlign(unsigned flags) {
  if (flags & kCentred) return FL_ALIGN_CENTER;
  if (flags & kRightAligned) return FL_ALIGN_RIGHT;
  return FL_ALIGN_LEFT;
}

Fl_Color ToFl(Rgb c) { return fl_rgb_color(c.r, c.g, c.b); }

void SetLabel(Fl_Widget* w, const std::string& text) {
  const std::string shown = ForDisplay(text);
  if (w->label() && shown == w->label()) return;
  w->copy_label(shown.c_str());
  w->redraw();
  if (w->parent()) w->parent()->redraw();  // labels without a box leave traces
}

void Literal(Fl_Widget* w, unsigned flags) {
  w->labeltype(kLiteralLabel);
  w->labelsize(kTextSize);
  w->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP | HorizontalAlign(flags));
}

// Static text, sunken frame and read-only fields: a box with a label.
class LabelView : public GadgetView {
 public:
  explicit LabelView(Fl_Box* box) : GadgetView(box) {}
  void ApplyContent(const GadgetChange& c) override { SetLabel(widget(), c.state.text); }
};

class FrameView : public GadgetView {
 public:
  explicit FrameView(Fl_Box* box) : GadgetView(box) {}
  void ApplyContent(const GadgetChange&) override {}
};

// A read-only field shows its whole value: DejaVu is wider than the font the
// field sizes were made for, so a value that does not fit (a MAC address) is
// drawn a little smaller rather than cut at both ends.
class FittingFieldView : public GadgetView {
 public:
  explicit FittingFieldView(Fl_Box* box) : GadgetView(box) {}
  void ApplyContent(const GadgetChange& c) override {
    Fl_Widget* w = widget();
    SetLabel(w, c.state.text);
    int size = kTextSize;
    if (w->label()) {
      for (; size > 8; --size) {
        fl_font(w->labelfont(), size);
        if (fl_width(w->label()) + 4 <= w->w()) break;
      }
    }
    if (size != w->labelsize()) {
      w->labelsize(size);
      w->redraw();
    }
  }
};

// Read-only field: a sunken box, so that centred text is possible (FLTK 1.3
// inputs only align left).
std::unique_ptr<GadgetView> MakeReadOnlyField(const GadgetSpec& s, int yOffset) {
  auto* box = new Fl_Box(FL_DOWN_BOX, s.x, s.y + yOffset, s.w, s.h, nullptr);
  Literal(box, s.flags);
  box->align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP | HorizontalAlign(s.flags));
  box->color(FL_BACKGROUND_COLOR);
  return std::make_unique<FittingFieldView>(box);
}

class InputView : public GadgetView {
 public:
  InputView(Fl_Input* input, int id, GadgetEvents& events) : GadgetView(input), input_(input), id_(id), events_(events) {
    input->when(FL_WHEN_CHANGED);
    input->callback(&InputView::Changed, this);
  }
  void ApplyContent(const GadgetChange& c) override {
    // The model echoes what the user typed; only a different text is set, so
    // that the cursor stays where it is.
    const std::string shown = RepairUtf8(c.state.text);
    if (shown != input_->value()) input_->value(shown.c_str());
  }

 private:
  static void Changed(Fl_Widget*, void* data) {
    auto* self = static_cast<InputView*>(data);
    self->events_.TextEdited(self->id_, self->input_->value());
  }
  Fl_Input* input_;
  int id_;
  GadgetEvents& events_;
};

class ButtonView : public GadgetView {
 public:
  ButtonView(Fl_Button* button, int id, GadgetEvents& events) : GadgetView(button), id_(id), events_(events) {
    button->callback(&ButtonView::Pressed, this);
  }
  void ApplyContent(const GadgetChange& c) override { SetLabel(widget(), c.state.text); }

 private:
  static void Pressed(Fl_Widget*, void* data) {
    auto* self = static_cast<ButtonView*>(data);
    self->events_.Activated(self->id_);
  }
  int id_;
  GadgetEvents& events_;
};

// Clickable text in its own colour, underlined, with a hand cursor.
class LinkButton : public Fl_Button {
 public:
  LinkButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h) { box(FL_NO_BOX); }
  void draw() override {
    if (!label()) return;
    fl_font(labelfont(), labelsize());
    int tw = 0, th = 0;
    fl_measure(label(), tw, th, 0);
    tw = std::min(tw, w());
    const int tx = x() + (w() - tw) / 2;
    const int baseline = y() + (h() + fl_height()) / 2 - fl_descent();
    fl_push_clip(x(), y(), w(), h());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(label(), tx, baseline);
    fl_line(tx, baseline + 1, tx + tw - 1, baseline + 1);
    fl_pop_clip();
  }
  int handle(int event) override {
    if (event == FL_ENTER) { window()->cursor(FL_CURSOR_HAND); return 1; }
    if (event == FL_LEAVE) { window()->cursor(FL_CURSOR_DEFAULT); return 1; }
    return Fl_Button::handle(event);
  }
};

class ProgressView : public GadgetView {
 public:
  explicit ProgressView(Fl_Progress* bar) : GadgetView(bar), bar_(bar) {
    bar->selection_color(fl_rgb_color(6, 176, 37));
    bar->minimum(0);
  }
  void ApplyContent(const GadgetChange& c) override {
    const double max = c.state.progressMax > 0 ? static_cast<double>(c.state.progressMax) : 1.0;
    const double value = std::clamp(static_cast<double>(c.state.progressValue), 0.0, max);
    bar_->maximum(static_cast<float>(max));
    bar_->value(c.state.progressMax > 0 ? static_cast<float>(value) : 0.0f);
  }

 private:
  Fl_Progress* bar_;
};

// Holds the shown image; the widget draws it, the view owns it.
class ImageHolderView : public GadgetView {
 protected:
  using GadgetView::GadgetView;
  void ApplyContent(const GadgetChange& c) override {
    if (!c.image) return;
    auto next = std::make_unique<RgbaImage>(*c.image);
    widget()->image(next->get());
    image_ = std::move(next);  // after the widget lets go of the old one
    widget()->redraw();
  }
  std::unique_ptr<RgbaImage> image_;
};

class ImageButtonView : public ImageHolderView {
 public:
  ImageButtonView(Fl_Button* button, int id, GadgetEvents& events)
      : ImageHolderView(button), id_(id), events_(events) {
    button->callback(&ImageButtonView::Pressed, this);
  }

 private:
  static void Pressed(Fl_Widget*, void* data) {
    auto* self = static_cast<ImageButtonView*>(data);
    self->events_.Activated(self->id_);
  }
  int id_;
  GadgetEvents& events_;
};

// Shows its image unscaled from the top left corner, clipped to the gadget.
class ImageBox : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  void draw() override {
    draw_box();
    const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
    const int iw = w() - Fl::box_dw(box()), ih = h() - Fl::box_dh(box());
    if (Fl_Image* img = image()) {
      fl_push_clip(x() + dx, y() + dy, iw, ih);
      img->draw(x() + dx, y() + dy, std::min(iw, img->w()), std::min(ih, img->h()));
      fl_pop_clip();
    }
  }
};

class ImageViewView : public ImageHolderView {
 public:
  explicit ImageViewView(ImageBox* box) : ImageHolderView(box) {}
};

}  // namespace

std::unique_ptr<GadgetView> MakeGadgetView(const GadgetSpec& s, int yOffset, GadgetEvents& events) {
  const int y = s.y + yOffset;
  switch (s.kind) {
    case GadgetKind::Text: {
      auto* box = new Fl_Box(FL_NO_BOX, s.x, y, s.w, s.h, nullptr);
      Literal(box, s.flags);
      // DejaVu runs wider than the fonts these sizes were made for: a label
      // may reach past its box rather than lose letters.
      box->align(box->align() & ~FL_ALIGN_CLIP);
      return std::make_unique<LabelView>(box);
    }
    case GadgetKind::Frame:
      return std::make_unique<FrameView>(new Fl_Box(FL_DOWN_FRAME, s.x, y, s.w, s.h, nullptr));
    case GadgetKind::Ipv4Field:
      return MakeIpv4FieldView(s, yOffset, events);
    case GadgetKind::TextField: {
      if (s.flags & kReadOnly) return MakeReadOnlyField(s, yOffset);
      Fl_Input* input = (s.flags & kMasked) ? new Fl_Secret_Input(s.x, y, s.w, s.h)
                                            : new Fl_Input(s.x, y, s.w, s.h);
      input->textsize(kTextSize);
      return std::make_unique<InputView>(input, s.id, events);
    }
    case GadgetKind::ImageButton: {
      auto* button = new Fl_Button(s.x, y, s.w, s.h);
      button->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
      return std::make_unique<ImageButtonView>(button, s.id, events);
    }
    case GadgetKind::ProgressBar:
      return std::make_unique<ProgressView>(new Fl_Progress(s.x, y, s.w, s.h));
    case GadgetKind::TextArea:
      return MakeTextAreaView(s, yOffset);
    case GadgetKind::List:
      return MakeListView(s, yOffset, events);
    case GadgetKind::Button: {
      auto* button = new Fl_Button(s.x, y, s.w, s.h);
      button->labeltype(kLiteralLabel);
      button->labelsize(kTextSize);
      return std::make_unique<ButtonView>(button, s.id, events);
    }
    case GadgetKind::ImageView:
      return std::make_unique<ImageViewView>(
          new ImageBox((s.flags & kSunken) ? FL_DOWN_FRAME : FL_NO_BOX, s.x, y, s.w, s.h, nullptr));
    case GadgetKind::Link: {
      auto* link = new LinkButton(s.x, y, s.w, s.h);
      link->labeltype(kLiteralLabel);
      link->labelsize(kTextSize);
      link->labelcolor(ToFl(s.textColour));
      return std::make_unique<ButtonView>(link, s.id, events);
    }
  }
  return nullptr;
}

}  // namespace velmora::fltk
