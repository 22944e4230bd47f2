// A private Xvfb server for one test process, with the tools the tests drive
// it with: screenshots (ImageMagick), input (xdotool) and window lookup.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace velmora::test {

struct WindowRect {
  bool found = false;
  int x = 0, y = 0, w = 0, h = 0;
};

class XSession {
 public:
  // Starts Xvfb and points $DISPLAY at it; error() says why not.
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Root-window screenshot into `path` (PNG), read back as an image.
  Image Screenshot(const std::string& path) const;
  // Runs xdotool with these arguments; false when it failed.
  bool Xdotool(const std::vector<std::string>& args) const;
  // Screen rectangle of the mapped top-level window with this title.
  WindowRect FindWindow(const std::string& title) const;
  // Waits (polling every millisecond) until a window with this title is
  // mapped and its centre shows more than the black root; for timing starts.
  WindowRect WaitPainted(const std::string& title, int timeoutMs) const;
  // What a window manager sends when the close box is used.
  bool RequestClose(const std::string& title) const;

 private:
  std::string Start();  // error text, empty on success
  int pid_ = -1;
  std::string display_;
  std::string error_;
};

// Runs a program without a shell, for at most `timeoutMs`.
bool RunProgram(const std::vector<std::string>& argv, int timeoutMs);
// Starts a program without a shell (its pid), and ends it (SIGTERM, then
// SIGKILL after a second).
int StartProgram(const std::vector<std::string>& argv);
void StopProgram(int pid);
bool ProgramInstalled(const std::string& name);

// Pixel helpers on screenshots.
bool AnyPixel(const Image& img, const WindowRect& area, bool (*match)(Rgb));
inline bool IsRed(Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; }
inline bool IsDark(Rgb c) { return c.r < 60 && c.g < 60 && c.b < 60; }

// Text lines of a pulled-down menu in `area`, top to bottom: whether each has
// dark (enabled) text. Bands under 4 pixels are separators, not text.
std::vector<bool> MenuRowsDark(const Image& shot, const WindowRect& area);

// Left and right ends of the titles of a menu bar whose text row is in `area`.
std::vector<std::pair<int, int>> MenuTitleSpans(const Image& shot, const WindowRect& area);

}  // namespace velmora::test
