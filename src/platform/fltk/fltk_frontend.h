// The FLTK front end of the Toolkit model: shows the model's windows, gadgets
// and menus as FLTK widgets on the main thread and turns user input into
// model events.
//
//   ToolkitModel model;
//   if (!velmora::DisplayAvailable()) { ...headless... }
//   velmora::FltkFrontend frontend(model);
//   model.SetFrontend(&frontend);
//   ... model.WaitEvent(10) ...
#pragma once

#include <memory>

#include "platform/toolkit_model.h"

namespace velmora {

// True when an X display can be opened (not only when $DISPLAY is set).
bool DisplayAvailable();

class FltkFrontend final : public ToolkitFrontend {
 public:
  // On the main thread, after DisplayAvailable() said yes. One per process.
  explicit FltkFrontend(ToolkitModel& model);
  // Detaches itself from the model; requesters still waiting are declined.
  ~FltkFrontend() override;
  FltkFrontend(const FltkFrontend&) = delete;
  FltkFrontend& operator=(const FltkFrontend&) = delete;

  void Pump(int timeoutMs) override;
  void Flush() override;
  RequesterAnswer ShowRequester(const RequesterRequest& request) override;
  void ModelChanged() override;

  // True once the window is shown and has been painted (tests, benchmarks).
  bool IsPainted(int window) const;
  // True when every text area shows all the text it has taken over.
  bool TextShown() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
