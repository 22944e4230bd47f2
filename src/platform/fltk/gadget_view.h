// One mirrored gadget: the FLTK widget of a model gadget and what it has
// taken over from the model so far.
#pragma once

#include <FL/Fl_Widget.H>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/toolkit_model.h"

namespace velmora::fltk {

// What a widget reports back; implemented by the front end.
class GadgetEvents {
 public:
  virtual ~GadgetEvents() = default;
  virtual void Activated(int gadget) = 0;                       // button, link
  virtual void TextEdited(int gadget, std::string text) = 0;    // fields
  virtual void RowSelected(int gadget, int row) = 0;            // lists
};

// A gadget's state copied out of the model under its lock. For text areas
// `state.text` holds only the part from `textOffset` on.
struct GadgetChange {
  GadgetState state;
  size_t textOffset = 0;
  std::optional<Image> image;  // set when the shown image changed
  std::uint64_t imageRevision = 0;
};

class GadgetView {
 public:
  virtual ~GadgetView() = default;
  Fl_Widget* widget() const { return widget_; }

  // Main thread, model lock not held.
  void Apply(const GadgetChange& change);

  // Bookkeeping read under the model lock to copy only what changed.
  std::uint64_t revision = 0;
  int imageId = -1;
  std::uint64_t imageRevision = 0;
  virtual size_t MirroredTextLength() const { return 0; }
  // True while taken-over text waits for the next repaint interval.
  virtual bool HoldsText() const { return false; }
  std::uint64_t textResets = 0;

 protected:
  explicit GadgetView(Fl_Widget* widget) : widget_(widget) {}
  virtual void ApplyContent(const GadgetChange& change) = 0;

 private:
  Fl_Widget* widget_;
};

// Creates the widget inside the current FLTK group; `yOffset` moves it below
// a menu bar.
std::unique_ptr<GadgetView> MakeGadgetView(const GadgetSpec& spec, int yOffset, GadgetEvents& events);

// Per-kind factories.
std::unique_ptr<GadgetView> MakeTextAreaView(const GadgetSpec& spec, int yOffset);
std::unique_ptr<GadgetView> MakeListView(const GadgetSpec& spec, int yOffset, GadgetEvents& events);
std::unique_ptr<GadgetView> MakeIpv4FieldView(const GadgetSpec& spec, int yOffset, GadgetEvents& events);

}  // namespace velmora::fltk
