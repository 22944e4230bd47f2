// Small pieces the file operations share.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "device/remote_command.h"
#include "operations/throttle.h"
#include "share/staging.h"

namespace velmora {

struct App;

// The windows catch up and pending input is dropped (main thread only).
void LetWindowsCatchUp(App& app);
// "Fehler" / "Error" with the text of the current language.
void ShowErrorBox(App& app, std::string_view german, std::string_view english);
// RemoteCommand reporting failures with its own requesters.
CommandOptions InlineReports();
// Share paths of the current device address.
std::string ShareFile(App& app, std::string_view name);
std::string ShoutduckFile(App& app, std::string_view name);
// A path chosen in a requester names a file on this PC, never a share: one
// that looks like a UNC path is taken relative to the working folder.
std::string PcPath(std::string_view chosen);
// Lines for the output window, each a new line. They are handed over in
// batches: when the windows are due to catch up (about every 16 ms) and at
// Flush, which looks the same and keeps long files fast.
class OutputLines {
 public:
  explicit OutputLines(App& app) : app_(app) {}
  ~OutputLines() { Flush(); }
  void Add(std::string_view latin1);
  void Flush();

 private:
  App& app_;
  std::string pending_;
  bool first_ = true;
  unsigned added_ = 0;
  Throttle throttle_;
};

}  // namespace velmora
