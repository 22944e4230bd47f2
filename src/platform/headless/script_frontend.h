// The headless front end: events and requester answers come from a script,
// and a transcript of what happens goes to standard output.
//
// Verbs (one per line, '#' starts a comment):
//   menu N | click N | type N TEXT | select N ROW | close W
//   answer yes|no|ok | answer-text TEXT | answer-file PATH | answer-cancel
//   wait MS | wait-log TEXT [MS] | wait-text N TEXT [MS]
//   dump log | dump text N | dump list N | dump menu | dump window W | dump image N FILE
//   quit
#pragma once

#include <deque>
#include <istream>
#include <mutex>
#include <optional>
#include <string>

#include "platform/toolkit_model.h"
#include "platform/transcript.h"

namespace velmora {

class ScriptFrontend final : public ToolkitFrontend {
 public:
  // quitEvent is posted for the verb quit and at the end of the script.
  ScriptFrontend(ToolkitModel& model, Transcript& transcript, std::istream& script, Event quitEvent);

  void Pump(int timeoutMs) override;
  RequesterAnswer ShowRequester(const RequesterRequest& request) override;

  // Set when a wait timed out or a line could not be parsed.
  bool failed() const { return failed_; }

 private:
  // Runs one line; true when it posted an event.
  bool RunLine(const std::string& line);
  void Fail(const std::string& reason);
  bool WaitForText(int gadget, const std::string& text, int timeoutMs);
  void DumpText(int gadget);
  void DumpMenu();
  void DumpWindow(int window);
  void DumpImage(int image, const std::string& file);

  ToolkitModel& model_;
  Transcript& transcript_;
  std::istream& script_;
  Event quitEvent_;
  int lineNumber_ = 0;
  bool ended_ = false;
  bool failed_ = false;

  std::mutex answersMutex_;
  int oks_ = 0;  // a message box is confirmed either way
  std::deque<bool> yesNo_;
  std::deque<std::optional<std::string>> inputs_;  // text and file requesters; nullopt: cancel
};

}  // namespace velmora
