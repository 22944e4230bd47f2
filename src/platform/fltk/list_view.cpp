// Report-style list: column headers above an Fl_Hold_Browser whose '@'
// formatting is switched off, so cells are shown as they are.
#include "platform/fltk/display_text.h"
#include "platform/fltk/gadget_view.h"
#include "platform/fltk/look.h"

#include <vector>

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/fl_draw.H>

namespace velmora::fltk {
namespace {

constexpr int kHeaderHeight = 20;

// Draws the column lines of a list with grid lines.
class GridBrowser : public Fl_Hold_Browser {
 public:
  GridBrowser(int x, int y, int w, int h, bool grid) : Fl_Hold_Browser(x, y, w, h), grid_(grid) {}
  void draw() override {
    Fl_Hold_Browser::draw();
    if (!grid_ || !column_widths()) return;
    int bx, by, bw, bh;
    bbox(bx, by, bw, bh);
    fl_push_clip(bx, by, bw, bh);
    fl_color(FL_LIGHT2);
    int cx = bx - hposition();
    for (const int* cw = column_widths(); *cw; ++cw) {
      cx += *cw;
      fl_yxline(cx - 1, by, by + bh - 1);
    }
    fl_pop_clip();
  }

 private:
  bool grid_;
};

class ListView : public GadgetView {
 public:
  ListView(Fl_Group* group, GridBrowser* browser, std::vector<int> widths, int id, GadgetEvents& events)
      : GadgetView(group), browser_(browser), widths_(std::move(widths)), id_(id), events_(events) {
    browser->format_char(0);
    browser->column_char('\t');
    browser->column_widths(widths_.data());
    browser->textsize(kTextSize);
    browser->when(FL_WHEN_CHANGED);
    browser->callback(&ListView::Selected, this);
  }

 protected:
  void ApplyContent(const GadgetChange& c) override {
    const auto& rows = c.state.rows;
    // A list that was cleared and refilled differs somewhere in the rows
    // shown so far; it is then rebuilt, otherwise only new rows are added.
    bool prefixSame = rows.size() >= shown_.size();
    for (size_t i = 0; prefixSame && i < shown_.size(); ++i) prefixSame = rows[i] == shown_[i];
    if (!prefixSame) {
      browser_->clear();
      shown_.clear();
    }
    for (size_t i = shown_.size(); i < rows.size(); ++i) {
      browser_->add(LineOf(rows[i]).c_str());
      shown_.push_back(rows[i]);
    }
    const int wanted = c.state.selected >= 0 ? c.state.selected + 1 : 0;
    if (browser_->value() != wanted) browser_->value(wanted);
  }

 private:
  static std::string LineOf(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i) line += '\t';
      std::string cell = ForDisplay(cells[i]);
      for (char& ch : cell)
        if (ch == '\t' || ch == '\n') ch = ' ';
      line += cell;
    }
    return line;
  }

  static void Selected(Fl_Widget*, void* data) {
    auto* self = static_cast<ListView*>(data);
    self->events_.RowSelected(self->id_, self->browser_->value() - 1);
  }

  GridBrowser* browser_;
  std::vector<int> widths_;  // zero-terminated, FLTK keeps the pointer
  std::vector<std::vector<std::string>> shown_;
  int id_;
  GadgetEvents& events_;
};

}  // namespace

std::unique_ptr<GadgetView> MakeListView(const GadgetSpec& s, int yOffset, GadgetEvents& events) {
  const int y = s.y + yOffset;
  auto* group = new Fl_Group(s.x, y, s.w, s.h);
  std::vector<int> widths;
  int x = s.x;
  const bool headers = !s.columns.empty();
  for (const auto& col : s.columns) {
    const int w = col.width;
    auto* header = new Fl_Box(FL_THIN_UP_BOX, x, y, w, kHeaderHeight, nullptr);
    header->copy_label(ForDisplay(col.title).c_str());
    header->labeltype(kLiteralLabel);
    header->labelsize(kTextSize);
    header->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    widths.push_back(w);
    x += w;
  }
  if (headers && x < s.x + s.w) new Fl_Box(FL_THIN_UP_BOX, x, y, s.x + s.w - x, kHeaderHeight, nullptr);
  widths.push_back(0);
  const int top = headers ? kHeaderHeight : 0;
  auto* browser = new GridBrowser(s.x, y + top, s.w, s.h - top, (s.flags & kGridLines) != 0);
  group->resizable(browser);
  group->end();
  return std::make_unique<ListView>(group, browser, std::move(widths), s.id, events);
}

}  // namespace velmora::fltk
