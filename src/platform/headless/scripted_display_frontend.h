// A script drives a program that also shows its windows: events and
// requester answers come from the script, the display front end only shows
// the model. The transcript is the same as without windows, so one script can
// check the headless and the windowed program alike.
#pragma once

#include "platform/headless/script_frontend.h"

namespace velmora {

class ScriptedDisplayFrontend final : public ToolkitFrontend {
 public:
  ScriptedDisplayFrontend(ToolkitFrontend& display, ScriptFrontend& script) : display_(display), script_(script) {}

  void Pump(int timeoutMs) override {
    display_.Flush();
    script_.Pump(timeoutMs);
    display_.Flush();
  }
  void Flush() override { display_.Flush(); }
  RequesterAnswer ShowRequester(const RequesterRequest& request) override { return script_.ShowRequester(request); }
  void ModelChanged() override { display_.ModelChanged(); }

 private:
  ToolkitFrontend& display_;
  ScriptFrontend& script_;
};

}  // namespace velmora
