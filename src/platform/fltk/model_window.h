// One mirrored window with its gadgets, and the menu bar for the window that
// carries the menus.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>

#include <map>
#include <memory>

#include "platform/fltk/gadget_view.h"

namespace velmora::fltk {

constexpr int kMenuWindow = 0;
constexpr int kMenuBarHeight = 25;

// Remembers that it has been drawn once.
class PaintedWindow : public Fl_Double_Window {
 public:
  using Fl_Double_Window::Fl_Double_Window;
  void draw() override {
    Fl_Double_Window::draw();
    painted = true;
  }
  bool painted = false;
};

class ModelWindow {
 public:
  // `closeRequested` is called with the window number when the close box is
  // used (Escape does not close).
  ModelWindow(const WindowState& state, void (*closeRequested)(int window));
  ~ModelWindow();
  ModelWindow(const ModelWindow&) = delete;
  ModelWindow& operator=(const ModelWindow&) = delete;

  std::uint64_t instance() const { return instance_; }
  std::uint64_t revision = 0;
  PaintedWindow* window() const { return window_; }
  Fl_Menu_Bar* menuBar() const { return menuBar_; }
  int yOffset() const { return menuBar_ ? kMenuBarHeight : 0; }

  void SetTitle(const std::string& title);
  void AddGadget(int id, std::unique_ptr<GadgetView> view);
  void RemoveGadget(int id);
  GadgetView* Find(int id);
  std::map<int, std::unique_ptr<GadgetView>>& gadgets() { return gadgets_; }

 private:
  static void WindowCallback(Fl_Widget* w, void* data);
  int id_;
  std::uint64_t instance_;
  void (*closeRequested_)(int);
  PaintedWindow* window_ = nullptr;
  Fl_Menu_Bar* menuBar_ = nullptr;
  std::map<int, std::unique_ptr<GadgetView>> gadgets_;
};

}  // namespace velmora::fltk
