/*
 * Runs a private Xvfb server for one test process and the helpers that drive it. Spawn forks and
 * execs programs without a shell, and WaitChild bounds how long each may run. The XSession
 * constructor starts Xvfb with -displayfd, reads the display number from a pipe and waits until
 * the server accepts connections. It then exports DISPLAY, retrying up to three times. Each window
 * query opens its own short Xlib connection and searches viewable windows by title, while
 * screenshots go through ImageMagick's import into a PNG that libpng reads back for the
 * pixel-scanning helpers.
 */
#include "fltk/x_session.h"

#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Xlib last: its macros clash with the Toolkit's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora::test {
namespace {

// Waits for a child for at most timeoutMs, killing it after that.
bool WaitChild(int pid, int timeoutMs) {
  // A steady clock keeps wall-clock changes from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const int r = waitpid(pid, &status, WNOHANG);
    // Only a normal exit with status 0 counts as success; death by a signal or a nonzero status
    // returns false.
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A waitpid error ends the wait at once, without a kill.
    if (r < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Time is up: the child is killed and then reaped, so it leaves no zombie behind.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// Returns fork's result, so -1 when fork fails; a child whose exec fails exits with 127, which
// WaitChild reports as failure.
int Spawn(const std::vector<std::string>& argv, int keepFd = -1) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int pid = fork();
  if (pid == 0) {
    // A test killed on its time-out takes its Xvfb and programs with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Closing descriptors 3 to 255 keeps the parent's sockets and pipes out of the program; keepFd
    // alone passes through, which is how Xvfb gets the write end of its display pipe.
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keepFd) close(fd);
    execvp(args[0], args.data());
    // _exit rather than exit, so the forked copy runs none of the parent's atexit handlers and
    // flushes none of its buffers.
    _exit(127);
  }
  return pid;
}

// Depth-first search: returns w itself when its WM_NAME equals title, else the first match among
// its viewable descendants, else 0. Unmapped windows and their subtrees are skipped.
Window FindByTitle(Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool same = title == name;
    XFree(name);
    if (same) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
      found = FindByTitle(d, children[i], title);
  }
  // Xlib allocated the child list; it is freed whether or not a match was found.
  if (children) XFree(children);
  return found;
}

}  // namespace

// Splits PATH on ':' and falls back to "/usr/bin:/bin" when PATH is unset. Because start may equal
// the size, a trailing empty entry is tried too: "/a:" tries "/a/name" and then "/name".
bool ProgramInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    const std::string candidate = p.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool RunProgram(const std::vector<std::string>& argv, int timeoutMs) {
  const int pid = Spawn(argv);
  // pid > 0 keeps a failed fork (-1) from being waited on.
  return pid > 0 && WaitChild(pid, timeoutMs);
}

int StartProgram(const std::vector<std::string>& argv) { return Spawn(argv); }

// Ignores pids of 0 or less, so a failed StartProgram can be passed straight in. WaitChild kills
// with SIGKILL if SIGTERM has not ended the program within 1000 ms.
void StopProgram(int pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  WaitChild(pid, 1000);
}

XSession::XSession() {
  // A missing tool sets error_ and returns before any server starts, so ok() is false.
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!ProgramInstalled(tool)) {
      error_ = std::string(tool) + " is not installed (scripts/setup.sh installs it)";
      return;
    }
  }
  // Other Xvfb servers may start at the same moment and take the display
  // this one announced; then it is started again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    error_ = Start();
    if (error_.empty()) return;
    // A failed attempt that did spawn Xvfb is ended before the next try. Resetting pid_ keeps the
    // destructor from signalling a reaped pid, and after three failures error_ holds the last
    // attempt's text.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      WaitChild(pid_, 5000);
      pid_ = -1;
    }
  }
}

std::string XSession::Start() {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe for Xvfb";
  // Xvfb picks a free display itself and writes its number to the pipe.
  // -noreset: the tests' programs come and go; a server that resets when its
  // last client leaves refuses a connection made at that moment.
  pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-br", "-nolisten",
                "tcp", "-noreset"},
               fds[1]);
  // The parent closes its copy of the write end, so read sees end-of-file if Xvfb exits without
  // writing.
  close(fds[1]);
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The number may arrive in pieces, such as "9" and then "9\n", so reading goes on until a
  // newline or the 15 s deadline. Each poll waits 100 ms, so the deadline is checked regularly.
  while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&pfd, 1, 100) <= 0) continue;
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return "Xvfb did not start";
  // For example, "99\n" gives the display ":99".
  display_ = ":" + number.substr(0, number.find('\n'));
  // The server must answer before anyone relies on it.
  for (int i = 0; i < 100; ++i) {
    if (Display* d = XOpenDisplay(display_.c_str())) {
      XCloseDisplay(d);
      // Overwriting DISPLAY makes every later child, including the program under test, use this
      // server.
      setenv("DISPLAY", display_.c_str(), 1);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "Xvfb on " + display_ + " does not answer";
}

XSession::~XSession() {
  // A pid_ of 0 or less means no server, or one the constructor already ended.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  WaitChild(pid_, 5000);
}

// Returns an empty Image when import fails or runs past 20 s, when the PNG cannot be opened, or
// when decoding fails. PNG_FORMAT_RGBA has libpng convert to four bytes per pixel, and a row
// stride of 0 lets it derive the stride from width and format.
Image XSession::Screenshot(const std::string& path) const {
  Image img;
  if (!RunProgram({"import", "-display", display_, "-window", "root", path}, 20000)) return img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  png.format = PNG_FORMAT_RGBA;
  img = Image(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) return Image();
  return img;
}

bool XSession::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, 10000);
}

// Coordinates are translated from the window's origin to root coordinates. found stays false when
// the window is missing or either query fails.
WindowRect XSession::FindWindow(const std::string& title) const {
  WindowRect rect;
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return rect;
  const Window root = DefaultRootWindow(d);
  if (Window w = FindByTitle(d, root, title)) {
    XWindowAttributes a;
    Window child;
    if (XGetWindowAttributes(d, w, &a) && XTranslateCoordinates(d, w, root, 0, 0, &rect.x, &rect.y, &child)) {
      rect.found = true;
      rect.w = a.width;
      rect.h = a.height;
    }
  }
  XCloseDisplay(d);
  return rect;
}

// A window counts as painted when the one root pixel under its centre is nonzero. For a window at
// (100,50) sized 400x300, that is the pixel at (300,200). A window whose centre is drawn in pure
// black is never reported.
WindowRect XSession::WaitPainted(const std::string& title, int timeoutMs) const {
  WindowRect rect;
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return rect;
  const Window root = DefaultRootWindow(d);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Window w = FindByTitle(d, root, title)) {
      XWindowAttributes a;
      Window child;
      int x = 0, y = 0;
      if (XGetWindowAttributes(d, w, &a) && XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child)) {
        if (XImage* img = XGetImage(d, root, x + a.width / 2, y + a.height / 2, 1, 1, AllPlanes, ZPixmap)) {
          const unsigned long pixel = XGetPixel(img, 0, 0);
          XDestroyImage(img);
          if (pixel != 0) {
            rect = {true, x, y, a.width, a.height};
            break;
          }
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  XCloseDisplay(d);
  return rect;
}

// XFlush pushes the event out before the connection closes. Returns false when no window has the
// title or XSendEvent refuses the event.
bool XSession::RequestClose(const std::string& title) const {
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return false;
  bool sent = false;
  if (Window w = FindByTitle(d, DefaultRootWindow(d), title)) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    sent = XSendEvent(d, w, False, NoEventMask, &e) != 0;
    XFlush(d);
  }
  XCloseDisplay(d);
  return sent;
}

// A row counts as text when any pixel is grey with r=g=b below 150. Runs of text rows form bands,
// and a band's entry says whether any pixel in it is dark. The loop goes one row past the area
// with the inner scan skipped, so a band touching the bottom edge is closed. Rows 10 to 17
// followed by a blank row 18 give 18-10=8 and are kept; rows 10 to 12 give 3 and are dropped.
std::vector<bool> MenuRowsDark(const Image& shot, const WindowRect& area) {
  std::vector<bool> rows;
  int bandStart = -1;
  bool dark = false;
  for (int y = area.y; y <= area.y + area.h; ++y) {
    bool any = false, anyDark = false;
    for (int x = area.x; x < area.x + area.w && y < area.y + area.h; ++x) {
      const Rgb c = shot.Pixel(x, y);
      if (c.r < 150 && c.r == c.g && c.g == c.b) any = true;  // text is grey or black
      if (IsDark(c)) anyDark = true;
    }
    if (any && bandStart < 0) {
      bandStart = y;
      dark = false;
    }
    if (bandStart >= 0) dark = dark || anyDark;
    if (!any && bandStart >= 0) {
      if (y - bandStart >= 4) rows.push_back(dark);
      bandStart = -1;
    }
  }
  return rows;
}

// A column is dark when any of its pixels is dark, and gap counts the blank columns since the last
// dark one. Starting at 1000 makes the first dark column open a span. Dark columns 10 to 14, four
// blank columns and dark columns 19 to 25 give one span, (10,25); nine or more blank columns start
// a new span.
std::vector<std::pair<int, int>> MenuTitleSpans(const Image& shot, const WindowRect& area) {
  std::vector<std::pair<int, int>> spans;
  int gap = 1000;
  for (int x = area.x; x < area.x + area.w; ++x) {
    bool dark = false;
    for (int y = area.y; y < area.y + area.h && !dark; ++y) dark = IsDark(shot.Pixel(x, y));
    if (dark) {
      // Letters of one title are a few pixels apart, titles further.
      if (gap > 8) spans.emplace_back(x, x);
      spans.back().second = x;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return spans;
}

// The area is clipped to the image, so pixels outside are never read; an area entirely off the
// image returns false.
bool AnyPixel(const Image& img, const WindowRect& area, bool (*match)(Rgb)) {
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, img.height); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, img.width); ++x)
      if (match(img.Pixel(x, y))) return true;
  return false;
}

}  // namespace velmora::test
