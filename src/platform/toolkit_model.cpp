/*
 * Keeps all toolkit state in ModelData behind one mutex, bumping per-item and global revision
 * counters on each change so a front end can find what to redraw. Mutators take the lock, change
 * the data, release it, and only then notify the front end and write the transcript, because
 * ModelChanged runs without the lock and may read the model. Events sit in a queue under the same
 * mutex: PostEvent may come from any thread, while WaitEvent on the main thread first lets the
 * front end pump its windows, then waits on the condition variable. Requesters go straight to the
 * front end.
 */
#include "platform/toolkit_model.h"

#include <chrono>

namespace velmora {

// The constructing thread becomes the main thread for WaitEvent pumping and DropPendingEvents.
ToolkitModel::ToolkitModel(Transcript* transcript)
    : mainThread_(std::this_thread::get_id()), transcript_(transcript) {}

void ToolkitModel::Read(const std::function<void(const ModelData&)>& reader) const {
  std::lock_guard lock(mutex_);
  // The reader runs with the lock held, so it must not call the model's locking methods;
  // std::mutex is not recursive.
  reader(data_);
}

void ToolkitModel::Notify() {
  // Called without the lock; with no front end, changes are only stored.
  if (frontend_) frontend_->ModelChanged();
}

// Both overloads expect the caller to hold the lock.
GadgetState* ToolkitModel::FindGadget(int gadget) {
  auto it = data_.gadgets.find(gadget);
  return it == data_.gadgets.end() ? nullptr : &it->second;
}

const GadgetState* ToolkitModel::FindGadget(int gadget) const {
  auto it = data_.gadgets.find(gadget);
  return it == data_.gadgets.end() ? nullptr : &it->second;
}

// Shared path of the gadget setters: an unknown gadget returns before any revision bump or Notify,
// so calls on missing gadgets do nothing. Notify runs after the lock's scope ends.
template <typename F>
void ToolkitModel::Change(int gadget, F&& f) {
  {
    std::lock_guard lock(mutex_);
    GadgetState* g = FindGadget(gadget);
    if (!g) return;
    f(*g);
    ++g->revision;
    ++data_.revision;
  }
  Notify();
}

// Caller holds the lock. The window's gadgets leave the gadget map too, so their numbers are free
// again.
void ToolkitModel::RemoveWindowLocked(int window) {
  auto it = data_.windows.find(window);
  if (it == data_.windows.end()) return;
  for (int g : it->second.gadgets) data_.gadgets.erase(g);
  data_.windows.erase(it);
  ++data_.revision;
}

void ToolkitModel::OpenWindow(const WindowSpec& spec) {
  {
    std::lock_guard lock(mutex_);
    // Reopening first removes the old window and its gadgets, then assigns a fresh instance number
    // so a front end can tell a reopen from the same window.
    RemoveWindowLocked(spec.id);
    WindowState w;
    w.spec = spec;
    w.instance = nextInstance_++;
    data_.windows[spec.id] = std::move(w);
    ++data_.revision;
  }
  if (transcript_) transcript_->Record("window: open " + std::to_string(spec.id) + " \"" + spec.title + "\"");
  Notify();
}

void ToolkitModel::CloseWindow(int window) {
  bool closed = false;
  {
    std::lock_guard lock(mutex_);
    closed = data_.windows.count(window) > 0;
    RemoveWindowLocked(window);
  }
  // Closing a window that is not open records nothing and notifies no one.
  if (!closed) return;
  if (transcript_) transcript_->Record("window: close " + std::to_string(window));
  Notify();
}

bool ToolkitModel::IsWindowOpen(int window) const {
  std::lock_guard lock(mutex_);
  return data_.windows.count(window) > 0;
}

void ToolkitModel::SetWindowTitle(int window, std::string_view title) {
  {
    std::lock_guard lock(mutex_);
    auto it = data_.windows.find(window);
    // Unknown window: nothing changes and Notify is not called.
    if (it == data_.windows.end()) return;
    it->second.spec.title = std::string(title);
    ++it->second.revision;
    ++data_.revision;
  }
  Notify();
}

void ToolkitModel::AddGadget(int window, const GadgetSpec& spec) {
  {
    std::lock_guard lock(mutex_);
    auto w = data_.windows.find(window);
    if (w == data_.windows.end()) return;
    // A number lives in one place only: a gadget of another window with the
    // same number goes.
    if (auto old = data_.gadgets.find(spec.id); old != data_.gadgets.end()) {
      // The old gadget also leaves its window's list, whichever window that is, so re-adding a
      // number in the same window moves it to the end of the creation order.
      auto& list = data_.windows[old->second.window].gadgets;
      std::erase(list, spec.id);
      data_.gadgets.erase(old);
    }
    GadgetState g;
    g.spec = spec;
    g.window = window;
    // kHidden only sets the starting visibility; SetVisible changes it later.
    g.visible = (spec.flags & kHidden) == 0;
    g.text = spec.text;
    g.currentColour = spec.textColour;
    // A text area starts with one run at offset 0 so every character has a colour.
    if (spec.kind == GadgetKind::TextArea) g.runs.push_back({0, spec.textColour});
    data_.gadgets[spec.id] = std::move(g);
    w->second.gadgets.push_back(spec.id);
    ++w->second.revision;
    ++data_.revision;
  }
  Notify();
}

bool ToolkitModel::HasGadget(int gadget) const {
  std::lock_guard lock(mutex_);
  return FindGadget(gadget) != nullptr;
}

void ToolkitModel::SetText(int gadget, std::string_view text) {
  Change(gadget, [&](GadgetState& g) {
    g.text = std::string(text);
    // textResets lets a front end tell a replaced text from appended text; appends leave it alone.
    ++g.textResets;
    // Replacing a text area's text collapses its runs to one run in the current colour.
    if (g.spec.kind == GadgetKind::TextArea) g.runs.assign(1, {0, g.currentColour});
  });
}

std::string ToolkitModel::Text(int gadget) const {
  std::lock_guard lock(mutex_);
  const GadgetState* g = FindGadget(gadget);
  return g ? g->text : std::string();
}

void ToolkitModel::AppendText(int gadget, std::string_view text) {
  // Empty text returns early, so there is no revision bump and no Notify.
  if (text.empty()) return;
  Change(gadget, [&](GadgetState& g) {
    // A new run starts only when the colour differs from the last run's. Example: runs {0 black},
    // text "ab", colour red, append "cd": run {2 red} is added and the text is "abcd"; appending
    // "ef" in red again adds no run.
    if (g.spec.kind == GadgetKind::TextArea &&
        (g.runs.empty() || !(g.runs.back().colour == g.currentColour))) {
      // If nothing was appended since the last run began, its colour is overwritten instead of
      // leaving an empty run.
      if (!g.runs.empty() && g.runs.back().offset == g.text.size())
        g.runs.back().colour = g.currentColour;
      else
        g.runs.push_back({g.text.size(), g.currentColour});
    }
    g.text.append(text);
  });
}

void ToolkitModel::SetTextColour(int gadget, Rgb colour) {
  // Only later appends use the new colour; text already there keeps its runs.
  Change(gadget, [&](GadgetState& g) { g.currentColour = colour; });
}

void ToolkitModel::ScrollToEnd(int gadget) {
  Change(gadget, [&](GadgetState& g) { g.scrollToEnd = true; });
}

void ToolkitModel::SetEnabled(int gadget, bool enabled) {
  Change(gadget, [&](GadgetState& g) { g.enabled = enabled; });
}

bool ToolkitModel::IsEnabled(int gadget) const {
  std::lock_guard lock(mutex_);
  const GadgetState* g = FindGadget(gadget);
  return g && g->enabled;
}

void ToolkitModel::SetVisible(int gadget, bool visible) {
  Change(gadget, [&](GadgetState& g) { g.visible = visible; });
}

bool ToolkitModel::IsVisible(int gadget) const {
  std::lock_guard lock(mutex_);
  const GadgetState* g = FindGadget(gadget);
  return g && g->visible;
}

void ToolkitModel::SetProgressMax(int gadget, std::int64_t max) {
  Change(gadget, [&](GadgetState& g) { g.progressMax = max; });
}

void ToolkitModel::SetProgressValue(int gadget, std::int64_t value) {
  Change(gadget, [&](GadgetState& g) { g.progressValue = value; });
}

void ToolkitModel::SetGadgetImage(int gadget, int imageId) {
  Change(gadget, [&](GadgetState& g) { g.spec.imageId = imageId; });
}

int ToolkitModel::GadgetImage(int gadget) const {
  std::lock_guard lock(mutex_);
  const GadgetState* g = FindGadget(gadget);
  return g ? g->spec.imageId : 0;
}

void ToolkitModel::ClearList(int gadget) {
  Change(gadget, [&](GadgetState& g) {
    g.rows.clear();
    // Clearing rows also clears the selection, so it never points past the end.
    g.selected = -1;
  });
}

void ToolkitModel::AddListRow(int gadget, std::vector<std::string> cells) {
  Change(gadget, [&](GadgetState& g) { g.rows.push_back(std::move(cells)); });
}

int ToolkitModel::ListCount(int gadget) const {
  std::lock_guard lock(mutex_);
  const GadgetState* g = FindGadget(gadget);
  return g ? static_cast<int>(g->rows.size()) : 0;
}

std::vector<std::string> ToolkitModel::ListRow(int gadget, int row) const {
  std::lock_guard lock(mutex_);
  const GadgetState* g = FindGadget(gadget);
  if (!g || row < 0 || row >= static_cast<int>(g->rows.size())) return {};
  return g->rows[row];
}

bool ToolkitModel::IsListRowSelected(int gadget, int row) const {
  std::lock_guard lock(mutex_);
  const GadgetState* g = FindGadget(gadget);
  // row >= 0 keeps -1 from matching the no-selection value.
  return g && row >= 0 && g->selected == row;
}

void ToolkitModel::SelectListRow(int gadget, int row) {
  Change(gadget, [&](GadgetState& g) {
    // Any row outside 0..count-1 selects none: row 5 in a three-row list gives -1.
    g.selected = (row >= 0 && row < static_cast<int>(g.rows.size())) ? row : -1;
  });
}

namespace {
// try_emplace keeps the first entry, so an item number found in both menus, or repeated in one,
// gets a single shared state, enabled by default.
void CollectItems(const std::vector<MenuNode>& nodes, std::map<int, MenuItemState>& items) {
  for (const auto& n : nodes) {
    if (n.type == MenuNode::Type::Item) items.try_emplace(n.item);
    if (n.type == MenuNode::Type::Submenu) CollectItems(n.children, items);
  }
}
}  // namespace

void ToolkitModel::SetMenus(MenuBar menu1, MenuBar menu2) {
  {
    std::lock_guard lock(mutex_);
    data_.menus[0] = std::move(menu1);
    data_.menus[1] = std::move(menu2);
    // Setting menus clears all items, so earlier disabled states are lost and each item starts
    // enabled.
    data_.items.clear();
    CollectItems(data_.menus[0], data_.items);
    CollectItems(data_.menus[1], data_.items);
    ++data_.menuRevision;
    ++data_.revision;
  }
  Notify();
}

void ToolkitModel::AttachMenu(int menu) {
  {
    std::lock_guard lock(mutex_);
    // Any value other than 1 attaches menu 2.
    data_.attachedMenu = menu == 1 ? 1 : 2;
    ++data_.menuRevision;
    ++data_.revision;
  }
  Notify();
}

int ToolkitModel::AttachedMenu() const {
  std::lock_guard lock(mutex_);
  return data_.attachedMenu;
}

bool ToolkitModel::HasMenuItem(int item) const {
  std::lock_guard lock(mutex_);
  return data_.items.count(item) > 0;
}

void ToolkitModel::SetMenuItemEnabled(int item, bool enabled) {
  {
    std::lock_guard lock(mutex_);
    auto it = data_.items.find(item);
    // Unknown items and unchanged states return early, so repeated calls cause no Notify.
    if (it == data_.items.end() || it->second.enabled == enabled) return;
    it->second.enabled = enabled;
    ++data_.menuRevision;
    ++data_.revision;
  }
  Notify();
}

bool ToolkitModel::IsMenuItemEnabled(int item) const {
  std::lock_guard lock(mutex_);
  auto it = data_.items.find(item);
  return it != data_.items.end() && it->second.enabled;
}

void ToolkitModel::SetImage(int id, Image image) {
  {
    std::lock_guard lock(mutex_);
    data_.images[id] = std::move(image);
    // Each image id has its own revision, so a front end can reload only the slots that changed.
    ++data_.imageRevisions[id];
    ++data_.revision;
  }
  Notify();
}

Image ToolkitModel::GetImage(int id) const {
  std::lock_guard lock(mutex_);
  auto it = data_.images.find(id);
  // A missing slot gives an empty image; a found one is copied out under the lock.
  return it == data_.images.end() ? Image() : it->second;
}

Event ToolkitModel::WaitEvent(int timeoutMs) {
  // The deadline is fixed before pumping, so time spent in Pump counts against timeoutMs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  {
    std::lock_guard lock(mutex_);
    // A queued event returns at once without pumping.
    if (!events_.empty()) {
      Event e = events_.front();
      events_.pop_front();
      return e;
    }
  }
  // Only the main thread pumps the front end; other threads, or any thread with no front end, just
  // wait on the condition variable.
  if (frontend_ && OnMainThread()) frontend_->Pump(timeoutMs);
  std::unique_lock lock(mutex_);
  eventPosted_.wait_until(lock, deadline, [&] { return !events_.empty(); });
  // On time-out a default Event of kind None is returned.
  if (events_.empty()) return {};
  Event e = events_.front();
  events_.pop_front();
  return e;
}

void ToolkitModel::PostEvent(Event event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  // notify_all wakes every thread blocked in WaitEvent.
  eventPosted_.notify_all();
}

void ToolkitModel::DropPendingEvents() {
  if (!OnMainThread()) return;
  // Flushing first lets events the windows produce while catching up reach the queue, so the clear
  // below drops them too.
  if (frontend_) frontend_->Flush();
  std::lock_guard lock(mutex_);
  events_.clear();
}

bool ToolkitModel::OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

RequesterAnswer ToolkitModel::Ask(const RequesterRequest& request) {
  // Without a front end every requester answers not accepted with empty text.
  if (!frontend_) return {};
  return frontend_->ShowRequester(request);
}

}  // namespace velmora
