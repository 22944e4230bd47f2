// The thread-safe model behind the Toolkit interface. It holds every window,
// gadget, menu and image; a front end shows it (FLTK) or nothing at all
// (headless), and feeds events and requester answers back in.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/toolkit.h"
#include "platform/transcript.h"

namespace velmora {

// A run of text-area characters from `offset` on, drawn in `colour`.
struct ColourRun {
  size_t offset = 0;
  Rgb colour;
};

struct GadgetState {
  GadgetSpec spec;
  int window = 0;
  bool enabled = true;
  bool visible = true;
  std::string text;
  std::vector<ColourRun> runs;  // TextArea: colour changes, ascending offsets
  Rgb currentColour;
  std::int64_t progressMax = 0;
  std::int64_t progressValue = 0;
  std::vector<std::vector<std::string>> rows;  // List
  int selected = -1;
  bool scrollToEnd = false;
  std::uint64_t textResets = 0;  // bumped when the text is replaced, not appended
  std::uint64_t revision = 0;  // bumped on every change
};

struct WindowState {
  WindowSpec spec;
  std::uint64_t instance = 0;  // new value each time the window is (re)opened
  std::uint64_t revision = 0;
  std::vector<int> gadgets;    // creation order
};

struct MenuItemState {
  bool enabled = true;
};

// Everything a front end can read, under the model's lock.
struct ModelData {
  std::map<int, WindowState> windows;
  std::map<int, GadgetState> gadgets;
  MenuBar menus[2];
  std::map<int, MenuItemState> items;
  int attachedMenu = 2;
  std::uint64_t menuRevision = 0;
  std::map<int, Image> images;
  std::map<int, std::uint64_t> imageRevisions;
  std::uint64_t revision = 0;  // bumped on every change of anything
};

class ToolkitFrontend {
 public:
  virtual ~ToolkitFrontend() = default;
  // Main thread, queue empty: let the windows run for up to timeoutMs or until
  // an event has been posted.
  virtual void Pump(int timeoutMs) = 0;
  // Main thread: let the windows catch up at once (repaint, take input).
  virtual void Flush() {}
  // Any thread: show a requester for the calling thread; blocks that thread.
  virtual RequesterAnswer ShowRequester(const RequesterRequest& request) = 0;
  // Any thread, model lock not held: something changed.
  virtual void ModelChanged() {}
};

class ToolkitModel final : public Toolkit {
 public:
  // The constructing thread is the main thread.
  explicit ToolkitModel(Transcript* transcript = nullptr);
  void SetFrontend(ToolkitFrontend* frontend) { frontend_ = frontend; }

  // Locked read access for front ends and tests.
  void Read(const std::function<void(const ModelData&)>& reader) const;

  // Toolkit
  void OpenWindow(const WindowSpec& spec) override;
  void CloseWindow(int window) override;
  bool IsWindowOpen(int window) const override;
  void SetWindowTitle(int window, std::string_view title) override;
  void AddGadget(int window, const GadgetSpec& spec) override;
  bool HasGadget(int gadget) const override;
  void SetText(int gadget, std::string_view text) override;
  std::string Text(int gadget) const override;
  void AppendText(int gadget, std::string_view text) override;
  void SetTextColour(int gadget, Rgb colour) override;
  void ScrollToEnd(int gadget) override;
  void SetEnabled(int gadget, bool enabled) override;
  bool IsEnabled(int gadget) const override;
  void SetVisible(int gadget, bool visible) override;
  bool IsVisible(int gadget) const override;
  void SetProgressMax(int gadget, std::int64_t max) override;
  void SetProgressValue(int gadget, std::int64_t value) override;
  void SetGadgetImage(int gadget, int imageId) override;
  int GadgetImage(int gadget) const override;
  void ClearList(int gadget) override;
  void AddListRow(int gadget, std::vector<std::string> cells) override;
  int ListCount(int gadget) const override;
  std::vector<std::string> ListRow(int gadget, int row) const override;
  bool IsListRowSelected(int gadget, int row) const override;
  void SelectListRow(int gadget, int row) override;
  void SetMenus(MenuBar menu1, MenuBar menu2) override;
  void AttachMenu(int menu) override;
  int AttachedMenu() const override;
  bool HasMenuItem(int item) const override;
  void SetMenuItemEnabled(int item, bool enabled) override;
  bool IsMenuItemEnabled(int item) const override;
  void SetImage(int id, Image image) override;
  Image GetImage(int id) const override;
  Event WaitEvent(int timeoutMs) override;
  void PostEvent(Event event) override;
  void DropPendingEvents() override;
  bool OnMainThread() const override;
  RequesterAnswer Ask(const RequesterRequest& request) override;

 private:
  GadgetState* FindGadget(int gadget);
  const GadgetState* FindGadget(int gadget) const;
  void RemoveWindowLocked(int window);
  template <typename F>
  void Change(int gadget, F&& f);
  void Notify();

  mutable std::mutex mutex_;
  std::condition_variable eventPosted_;
  ModelData data_;
  std::deque<Event> events_;
  std::uint64_t nextInstance_ = 1;
  std::thread::id mainThread_;
  ToolkitFrontend* frontend_ = nullptr;
  Transcript* transcript_;
};

}  // namespace velmora
