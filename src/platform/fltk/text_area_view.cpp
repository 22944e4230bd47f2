// Read-only text area: appends only the new tail of the model's text, with a
// style buffer for the character colours. While text keeps arriving it goes
// into the display at most once per repaint interval, in one insert.
#include "platform/fltk/display_text.h"
#include "platform/fltk/gadget_view.h"
#include "platform/fltk/look.h"

#include <algorithm>
#include <chrono>
#include <vector>

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

namespace velmora::fltk {
namespace {

// FLTK reallocates the whole buffer whenever an insert outgrows the gap;
// a gap that grows with the text keeps megabytes of appends linear.
class GrowingBuffer : public Fl_Text_Buffer {
 public:
  GrowingBuffer() : Fl_Text_Buffer(0, kMinGap) { canUndo(0); }
  void Append(const std::string& text) {
    mPreferredGapSize = std::clamp(length() / 2, kMinGap, kMaxGap);
    append(text.c_str());
  }

 private:
  static constexpr int kMinGap = 16 * 1024;
  static constexpr int kMaxGap = 64 * 1024 * 1024;
};

// About one screen refresh: a faster stream would only repaint unseen frames.
constexpr auto kRepaintInterval = std::chrono::milliseconds(16);

class TextAreaView : public GadgetView {
 public:
  // The window that holds the display is deleted before its views, so the
  // display lets go of the buffers before they go.
  TextAreaView(Fl_Text_Display* display, Rgb initial) : GadgetView(display), display_(display) {
    display->buffer(&text_);
    display->textfont(kTextAreaFont);
    display->textsize(kTextSize);
    display->textcolor(fl_rgb_color(initial.r, initial.g, initial.b));
    display->scrollbar_width(16);
    StyleFor(initial);
  }

  ~TextAreaView() override { Fl::remove_timeout(&DeliverLater, this); }

  size_t MirroredTextLength() const override { return mirrored_; }
  bool HoldsText() const override { return !pendingText_.empty(); }

 protected:
  void ApplyContent(const GadgetChange& c) override {
    const GadgetState& g = c.state;
    if (c.textOffset == 0 && mirrored_ > 0) Clear();
    const size_t end = c.textOffset + g.text.size();
    if (end > mirrored_) {
      AppendTail(g, c.textOffset);
      mirrored_ = end;
    }
    scrollToEnd_ = g.scrollToEnd;
    const auto since = std::chrono::steady_clock::now() - lastDelivery_;
    if (since >= kRepaintInterval) {
      Deliver();
    } else if (!timerArmed_ && !pendingText_.empty()) {
      timerArmed_ = true;
      Fl::add_timeout(std::chrono::duration<double>(kRepaintInterval - since).count(), &DeliverLater, this);
    }
  }

 private:
  static void DeliverLater(void* self) {
    auto* view = static_cast<TextAreaView*>(self);
    view->timerArmed_ = false;
    view->Deliver();
  }

  // Everything held back goes in with one insert into each buffer; styles
  // first, as the display reads them as soon as the text changes.
  void Deliver() {
    if (!pendingText_.empty()) {
      if (styled_) style_.Append(pendingStyles_);
      text_.Append(pendingText_);
      pendingText_.clear();
      pendingStyles_.clear();
      lastDelivery_ = std::chrono::steady_clock::now();
    }
    if (scrollToEnd_) {
      display_->insert_position(text_.length());
      display_->show_insert_position();
    }
  }

  void Clear() {
    text_.text("");
    if (styled_) style_.text("");
    pendingText_.clear();
    pendingStyles_.clear();
    mirrored_ = 0;
  }

  char StyleFor(Rgb colour) {
    for (size_t i = 0; i < colours_.size(); ++i)
      if (colours_[i] == colour) return static_cast<char>('A' + i);
    // 'A' + 57 is the last plain letter a style char may use here.
    if (colours_.size() >= 58) return 'A';
    colours_.push_back(colour);
    table_.push_back({fl_rgb_color(colour.r, colour.g, colour.b), kTextAreaFont, kTextSize, 0});
    if (styled_) display_->highlight_data(&style_, table_.data(), static_cast<int>(table_.size()), 'A', nullptr, nullptr);
    return static_cast<char>('A' + colours_.size() - 1);
  }

  // The text from `offset` on, split by colour runs, onto what is held back.
  void AppendTail(const GadgetState& g, size_t offset) {
    std::string& text = pendingText_;
    std::string& styles = pendingStyles_;
    const auto& runs = g.runs;
    Rgb colour = g.spec.textColour;
    size_t run = 0;
    size_t pos = 0;  // in g.text
    while (pos < g.text.size()) {
      const size_t abs = offset + pos;
      while (run < runs.size() && runs[run].offset <= abs) colour = runs[run++].colour;
      const size_t next = run < runs.size() ? runs[run].offset - abs : g.text.size() - pos;
      const size_t len = std::min(next, g.text.size() - pos);
      const size_t before = text.size();
      AppendForDisplay(text, std::string_view(g.text).substr(pos, len));
      const char style = StyleFor(colour);
      if (style != 'A' && !styled_) StartStyles();
      if (styled_) styles.append(text.size() - before, style);
      pos += len;
    }
    // Text held back from before the first colour is black.
    if (styled_ && styles.size() < text.size()) styles.insert(0, text.size() - styles.size(), 'A');
  }

  // Black-only text needs no style buffer; the first colour brings it in for
  // the whole text so far.
  void StartStyles() {
    styled_ = true;
    style_.Append(std::string(static_cast<size_t>(text_.length()), 'A'));
    display_->highlight_data(&style_, table_.data(), static_cast<int>(table_.size()), 'A', nullptr, nullptr);
  }

  Fl_Text_Display* display_;
  GrowingBuffer text_;
  GrowingBuffer style_;
  bool styled_ = false;
  size_t mirrored_ = 0;  // model text taken over, shown or held back
  std::string pendingText_;
  std::string pendingStyles_;
  std::chrono::steady_clock::time_point lastDelivery_{};
  bool timerArmed_ = false;
  bool scrollToEnd_ = false;
  std::vector<Rgb> colours_;
  std::vector<Fl_Text_Display::Style_Table_Entry> table_;
};

}  // namespace

std::unique_ptr<GadgetView> MakeTextAreaView(const GadgetSpec& s, int yOffset) {
  auto* display = new Fl_Text_Display(s.x, s.y + yOffset, s.w, s.h);
  return std::make_unique<TextAreaView>(display, s.textColour);
}

}  // namespace velmora::fltk
