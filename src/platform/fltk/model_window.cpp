#include "platform/fltk/model_window.h"
#include "platform/fltk/display_text.h"
#include "platform/fltk/look.h"

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>

namespace velmora::fltk {

ModelWindow::ModelWindow(const WindowState& state, void (*closeRequested)(int))
    : id_(state.spec.id), instance_(state.instance), closeRequested_(closeRequested) {
  const WindowSpec& s = state.spec;
  const int offset = s.id == kMenuWindow ? kMenuBarHeight : 0;
  window_ = new PaintedWindow(s.x, s.y, s.w, s.h + offset);
  SetTitle(s.title);
  if (offset) {
    menuBar_ = new Fl_Menu_Bar(0, 0, s.w, kMenuBarHeight);
    menuBar_->textsize(kTextSize);
  }
  if (s.resizable) {
    // Gadgets keep their places when the window grows: only an empty corner
    // box (and the menu bar) stretches.
    auto* corner = new Fl_Box(s.w, s.h + offset, 0, 0);
    window_->resizable(corner);
    window_->size_range(100, 50);
  } else {
    window_->size_range(s.w, s.h + offset, s.w, s.h + offset);
  }
  window_->end();
  window_->callback(&ModelWindow::WindowCallback, this);
  revision = state.revision;
}

ModelWindow::~ModelWindow() {
  // The window (and every widget in it) goes before the views that own the
  // widgets' buffers and images.
  delete window_;
  gadgets_.clear();
}

void ModelWindow::SetTitle(const std::string& title) { window_->copy_label(RepairUtf8(title).c_str()); }

void ModelWindow::AddGadget(int id, std::unique_ptr<GadgetView> view) { gadgets_[id] = std::move(view); }

void ModelWindow::RemoveGadget(int id) {
  auto it = gadgets_.find(id);
  if (it == gadgets_.end()) return;
  Fl_Widget* w = it->second->widget();
  window_->remove(w);
  delete w;
  gadgets_.erase(it);
  window_->redraw();
}

GadgetView* ModelWindow::Find(int id) {
  auto it = gadgets_.find(id);
  return it == gadgets_.end() ? nullptr : it->second.get();
}

void ModelWindow::WindowCallback(Fl_Widget*, void* data) {
  // Escape reaches the window callback too; only the close box counts.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  auto* self = static_cast<ModelWindow*>(data);
  self->closeRequested_(self->id_);
}

}  // namespace velmora::fltk
