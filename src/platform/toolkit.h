// The window toolkit as the program sees it: numbered windows, numbered
// gadgets, two numbered menus, events and requesters. Everything above the
// platform layer talks to this interface only.
//
// Gadget numbers are unique across all windows, so a gadget is addressed by
// its number alone. Every call may be made from any thread; a requester blocks
// only the thread that asks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An RGBA image, 8 bits per channel, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 255) {}
  bool empty() const { return width <= 0 || height <= 0; }
  Rgb Pixel(int x, int y) const {
    const auto* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  void SetPixel(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    auto* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = 255;
  }
};

enum class GadgetKind {
  Text,         // static text
  Frame,        // sunken box without caption
  Ipv4Field,    // four boxes 0..255; text is the dotted form
  TextField,    // one-line text field
  ImageButton,  // button that shows an image slot
  ProgressBar,
  TextArea,     // multi-line, read-only, both scroll bars, character colour
  List,         // report view with columns, single selection
  Button,
  ImageView,    // shows an image slot unscaled
  Link,         // clickable text
};

// Flags of a gadget; combine with |.
enum GadgetFlag : unsigned {
  kNoFlags = 0,
  kReadOnly = 1u << 0,
  kCentred = 1u << 1,
  kRightAligned = 1u << 2,
  kMasked = 1u << 3,     // password field
  kSunken = 1u << 4,     // sunken border (image view)
  kHidden = 1u << 5,     // created invisible
  kGridLines = 1u << 6,  // list with grid lines
};

struct ListColumn {
  std::string title;
  int width = 100;
};

struct GadgetSpec {
  int id = 0;
  GadgetKind kind = GadgetKind::Text;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;
  unsigned flags = kNoFlags;
  std::vector<ListColumn> columns;  // List
  int imageId = 0;                  // ImageButton, ImageView
  Rgb textColour{0, 0, 0};          // Link colour, initial TextArea colour
};

struct WindowSpec {
  int id = 0;
  int x = 0, y = 0, w = 0, h = 0;  // screen position and inner size
  std::string title;
  bool resizable = true;
};

// One node of a menu bar: a title, a submenu, an item or a separator.
struct MenuNode {
  enum class Type { Submenu, Item, Separator };
  Type type = Type::Item;
  std::string text;
  int item = 0;  // Item only
  std::vector<MenuNode> children;  // Submenu only (titles are submenus too)

  static MenuNode Sub(std::string t, std::vector<MenuNode> c) {
    return {Type::Submenu, std::move(t), 0, std::move(c)};
  }
  static MenuNode Entry(int n, std::string t) { return {Type::Item, std::move(t), n, {}}; }
  static MenuNode Separator() { return {Type::Separator, {}, 0, {}}; }
};
using MenuBar = std::vector<MenuNode>;  // the titles, each a submenu

enum class EventKind { None, Menu, Gadget, Close };
struct Event {
  EventKind kind = EventKind::None;
  int number = 0;  // menu item, gadget or window number
  friend bool operator==(const Event&, const Event&) = default;
};

enum class RequesterKind { Message, YesNo, Text, OpenFile, SaveFile };

struct RequesterRequest {
  RequesterKind kind = RequesterKind::Message;
  std::string title;
  std::string text;         // message, question or input prompt
  std::string preset;       // input preset, or default file name
  std::string pattern;      // file pattern "Description|*.ext"
  bool german = false;      // Yes/No buttons read Ja/Nein
};

struct RequesterAnswer {
  bool accepted = false;  // OK/Yes pressed, or a text/file chosen
  std::string text;       // input text or chosen path
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Windows. Opening a window that is open replaces it (its gadgets go).
  virtual void OpenWindow(const WindowSpec& spec) = 0;
  virtual void CloseWindow(int window) = 0;
  virtual bool IsWindowOpen(int window) const = 0;
  virtual void SetWindowTitle(int window, std::string_view title) = 0;

  // Gadgets. Calls on a gadget that does not exist do nothing.
  virtual void AddGadget(int window, const GadgetSpec& spec) = 0;
  virtual bool HasGadget(int gadget) const = 0;
  virtual void SetText(int gadget, std::string_view text) = 0;
  virtual std::string Text(int gadget) const = 0;
  // Appends to a text area in its current character colour, without separator.
  virtual void AppendText(int gadget, std::string_view text) = 0;
  // Colour of the text appended from now on (the insertion point's format).
  virtual void SetTextColour(int gadget, Rgb colour) = 0;
  virtual void ScrollToEnd(int gadget) = 0;
  virtual void SetEnabled(int gadget, bool enabled) = 0;
  virtual bool IsEnabled(int gadget) const = 0;
  virtual void SetVisible(int gadget, bool visible) = 0;
  virtual bool IsVisible(int gadget) const = 0;
  virtual void SetProgressMax(int gadget, std::int64_t max) = 0;
  virtual void SetProgressValue(int gadget, std::int64_t value) = 0;
  virtual void SetGadgetImage(int gadget, int imageId) = 0;
  virtual int GadgetImage(int gadget) const = 0;

  // Lists.
  virtual void ClearList(int gadget) = 0;
  virtual void AddListRow(int gadget, std::vector<std::string> cells) = 0;
  virtual int ListCount(int gadget) const = 0;
  virtual std::vector<std::string> ListRow(int gadget, int row) const = 0;
  virtual bool IsListRowSelected(int gadget, int row) const = 0;
  virtual void SelectListRow(int gadget, int row) = 0;  // -1: none

  // Menus: menu 1 (German) and menu 2 (English) share item numbers.
  virtual void SetMenus(MenuBar menu1, MenuBar menu2) = 0;
  virtual void AttachMenu(int menu) = 0;
  virtual int AttachedMenu() const = 0;
  virtual bool HasMenuItem(int item) const = 0;
  virtual void SetMenuItemEnabled(int item, bool enabled) = 0;  // both menus
  virtual bool IsMenuItemEnabled(int item) const = 0;

  // Image slots.
  virtual void SetImage(int id, Image image) = 0;
  virtual Image GetImage(int id) const = 0;

  // Events. WaitEvent runs on the main thread and returns kind None on time-out.
  virtual Event WaitEvent(int timeoutMs) = 0;
  virtual void PostEvent(Event event) = 0;
  // Lets the windows catch up, then drops every pending event (main thread
  // only; on a worker it does nothing).
  virtual void DropPendingEvents() = 0;
  virtual bool OnMainThread() const = 0;

  // Requesters; each blocks the calling thread only.
  virtual RequesterAnswer Ask(const RequesterRequest& request) = 0;

  // Convenience forms of Ask.
  void MessageBox(std::string_view title, std::string_view text);
  bool AskYesNo(std::string_view title, std::string_view text);
  std::string AskText(std::string_view title, std::string_view prompt, std::string_view preset);
  std::string AskOpenFile(std::string_view title, std::string_view defaultName, std::string_view pattern);
  std::string AskSaveFile(std::string_view title, std::string_view defaultName, std::string_view pattern);
};

}  // namespace velmora
