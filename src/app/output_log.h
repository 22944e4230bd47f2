// The output log of the main window (gadget 27) and the status and error
// messages that go through it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

struct App;

class OutputLog {
 public:
  explicit OutputLog(App& app) : app_(app) {}
  // Appends a new last line; on the main thread the windows then catch up and
  // pending input is dropped.
  void Append(std::string_view line);
  std::string Text() const;
  void ShowStatus(int code);
  // Shows the error requester; blocks the calling thread only.
  void ShowError(int code);

 private:
  App& app_;
  mutable std::mutex mutex_;
  size_t lines_ = 0;
};

}  // namespace velmora
