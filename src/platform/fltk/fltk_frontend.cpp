/*
 * Mirrors a ToolkitModel onto FLTK widgets on the main thread. Sync reads the model under its lock
 * through Read, and Collect copies what changed since the last seen revisions into a SyncPlan.
 * Apply then creates, updates or closes windows, gadgets and menus with the model lock released.
 * Worker threads ask for requesters through a mutex-guarded queue and get their answers through
 * promises that the main thread fulfils. Widget and menu input becomes model events through Post,
 * and the static active_ lets FLTK's plain callbacks reach the instance.
 */
#include "platform/fltk/fltk_frontend.h"
#include "platform/fltk/gadget_view.h"
#include "platform/fltk/look.h"
#include "platform/fltk/menu_mirror.h"
#include "platform/fltk/model_window.h"
#include "platform/fltk/requester_dialogs.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <mutex>

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>

namespace velmora {

namespace {

// Menu event id posted for Alt+P, outside the ids of the model's menus.
constexpr int kReportShortcutItem = 999;  // Alt+P in the menu window

// FLTK's lock, held by the main thread only while it is inside this front
// end, so the program never joins a worker with it held.
class FlLock {
 public:
  FlLock() { Fl::lock(); }
  ~FlLock() { Fl::unlock(); }
  FlLock(const FlLock&) = delete;
  FlLock& operator=(const FlLock&) = delete;
};

// Everything one sync takes over from the model, copied under its lock.
struct SyncPlan {
  std::vector<int> closeWindows;
  std::vector<WindowState> openWindows;
  std::vector<std::pair<int, std::string>> titles;
  std::vector<std::pair<int, std::uint64_t>> windowRevisions;
  std::vector<std::pair<int, int>> removedGadgets;  // window, gadget
  std::vector<std::pair<int, fltk::GadgetChange>> gadgets;  // window, change
  bool menuStructure = false;
  MenuBar menus[2];
  bool menuState = false;
  std::map<int, MenuItemState> items;
  // Selects which of the two menu arrays the menu bar shows; see ApplyMenus.
  int attachedMenu = 2;
};

// Shared between the waiting worker and the main thread. Whoever takes it out of the queue under
// queueMutex_ sets the promise, so each promise is set exactly once.
struct PendingRequester {
  RequesterRequest request;
  std::promise<RequesterAnswer> answer;
};

}  // namespace

class FltkFrontend::Impl final : public fltk::GadgetEvents {
 public:
  // active_ is set before the handlers are installed, because they reach the instance only through
  // it.
  explicit Impl(ToolkitModel& model) : model_(model) {
    active_ = this;
    Fl::lock();  // starts FLTK's thread support so Fl::awake works
    fltk::SetUpLook();
    // Every FLTK event passes through Dispatch, so Alt+P can be caught before the focused widget
    // sees it.
    Fl::event_dispatch(&Impl::Dispatch);
    Fl::add_check(&Impl::CheckHandler, this);
    Fl::unlock();
  }

  ~Impl() override {
    // The model is detached first so it no longer calls into this front end while it is being torn
    // down.
    model_.SetFrontend(nullptr);
    {
      std::lock_guard lock(queueMutex_);
      // Setting closing_ under the lock means a requester asked for later gets an empty answer
      // instead of waiting forever in a queue nobody drains.
      closing_ = true;
      for (auto& p : queue_) p->answer.set_value({});
      queue_.clear();
    }
    // The FLTK lock is taken only after queueMutex_ is released; windows and handlers are then
    // torn down under it.
    FlLock fl;
    Fl::remove_check(&Impl::CheckHandler, this);
    Fl::event_dispatch(nullptr);
    windows_.clear();
    active_ = nullptr;
  }

  // Syncs and shows queued requesters until an event has been posted or the deadline passes.
  // Fl::wait returns early on input or on Fl::awake, so model changes appear without waiting for
  // the full timeout. With timeoutMs 0 the loop runs once.
  void Pump(int timeoutMs) {
    FlLock fl;
    posted_ = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      Sync();
      ShowQueuedRequesters();
      if (posted_) break;
      const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      Fl::wait(left);
    }
  }

  // The second Sync takes over model changes made by event callbacks during Fl::check, so that
  // Fl::flush draws them too.
  void Flush() {
    FlLock fl;
    Sync();
    Fl::check();
    Sync();
    Fl::flush();
  }

  // On the main thread the requester runs directly. On any other thread the request is queued, the
  // main thread is woken, and the caller blocks until the main thread next pumps.
  RequesterAnswer ShowRequester(const RequesterRequest& request) {
    if (model_.OnMainThread()) {
      FlLock fl;
      Sync();
      return fltk::RunRequester(request);
    }
    auto pending = std::make_shared<PendingRequester>();
    pending->request = request;
    auto answer = pending->answer.get_future();
    {
      std::lock_guard lock(queueMutex_);
      if (closing_) return {};
      queue_.push_back(pending);
    }
    Wake();
    return answer.get();  // answered by the main thread or declined on shutdown
  }

  void Wake() {
    // Coalesces wakes: only the first call since the last Sync calls Fl::awake, and Sync clears
    // the flag before it reads the model, so a change made after that read still wakes it.
    if (!awakePending_.exchange(true)) Fl::awake();
  }

  bool IsPainted(int window) {
    FlLock fl;
    auto it = windows_.find(window);
    return it != windows_.end() && it->second->window()->shown() && it->second->window()->painted;
  }

  bool TextShown() {
    FlLock fl;
    // False while any view still holds taken-over text it has not drawn.
    for (const auto& [id, mw] : windows_)
      for (const auto& [gid, view] : mw->gadgets())
        if (view->HoldsText()) return false;
    return true;
  }

  // GadgetEvents
  void Activated(int gadget) override { Post({EventKind::Gadget, gadget}); }
  void TextEdited(int gadget, std::string text) override {
    model_.SetText(gadget, text);
    Post({EventKind::Gadget, gadget});
  }
  // A row selection updates the model without posting an event, so it does not end a Pump.
  void RowSelected(int gadget, int row) override { model_.SelectListRow(gadget, row); }

 private:
  void Post(Event e) {
    model_.PostEvent(e);
    // posted_ makes the running Pump return, so its caller sees the event promptly.
    posted_ = true;
  }

  // FLTK runs check handlers before it waits, so model changes made by callbacks are shown in the
  // same cycle.
  static void CheckHandler(void* data) { static_cast<Impl*>(data)->Sync(); }

  static void MenuPicked(Fl_Widget*, void* data) {
    // The menu item id travels in the callback's user-data pointer.
    if (active_) active_->Post({EventKind::Menu, static_cast<int>(reinterpret_cast<std::intptr_t>(data))});
  }

  static void CloseRequested(int window) {
    if (active_) active_->Post({EventKind::Close, window});
  }

  // Alt+P anywhere in the menu window is the report shortcut, whichever
  // widget has the focus.
  static int Dispatch(int event, Fl_Window* w) {
    // Only Alt+P inside the menu window's top-level window is taken and consumed; every other
    // event goes to FLTK's normal handling.
    if (event == FL_KEYBOARD && active_ && w && (Fl::event_state() & FL_ALT) && Fl::event_key() == 'p') {
      auto it = active_->windows_.find(fltk::kMenuWindow);
      if (it != active_->windows_.end() && w->top_window() == it->second->window()) {
        active_->Post({EventKind::Menu, kReportShortcutItem});
        return 1;
      }
    }
    return Fl::handle_(event, w);
  }

  // Each request is taken out under the lock, but the modal requester runs without it, so workers
  // can keep queueing meanwhile.
  void ShowQueuedRequesters() {
    for (;;) {
      std::shared_ptr<PendingRequester> next;
      {
        std::lock_guard lock(queueMutex_);
        if (queue_.empty()) return;
        next = queue_.front();
        queue_.pop_front();
      }
      next->answer.set_value(fltk::RunRequester(next->request));
    }
  }

  void Sync() {
    // A nested Sync, for example from the check handler, returns at once instead of working on a
    // half-applied plan.
    if (syncing_) return;
    syncing_ = true;
    awakePending_ = false;
    // While a menu is pulled down, nothing it may point into is destroyed.
    const bool menuOpen = Fl::grab() != nullptr;
    SyncPlan plan;
    bool complete = true;
    model_.Read([&](const ModelData& d) {
      if (d.revision == seenRevision_) return;
      complete = Collect(d, plan, menuOpen);
      // The seen revision advances only when nothing was deferred for an open menu, so the same
      // revision is read again on the next sync.
      if (complete) seenRevision_ = d.revision;
    });
    // Apply runs outside Read, so the model lock is not held while the widgets change.
    Apply(plan);
    syncing_ = false;
  }

  bool Collect(const ModelData& d, SyncPlan& plan, bool menuOpen) {
    bool complete = true;
    for (auto& [id, mw] : windows_) {
      auto it = d.windows.find(id);
      // The window is gone from the model or has been replaced by a new instance under the same
      // id.
      if (it == d.windows.end() || it->second.instance != mw->instance()) {
        // Closing waits while a menu is pulled down, since the menu may point into the window.
        if (menuOpen) complete = false;
        else plan.closeWindows.push_back(id);
      }
    }
    for (const auto& [id, ws] : d.windows) {
      auto mit = windows_.find(id);
      fltk::ModelWindow* mw = mit != windows_.end() && mit->second->instance() == ws.instance ? mit->second.get() : nullptr;
      if (!mw) {
        if (mit != windows_.end() && menuOpen) continue;  // replaced later
        plan.openWindows.push_back(ws);
      } else if (ws.revision != mw->revision) {
        plan.windowRevisions.emplace_back(id, ws.revision);
        plan.titles.emplace_back(id, ws.spec.title);
        for (const auto& [gid, view] : mw->gadgets()) {
          auto git = d.gadgets.find(gid);
          if (git == d.gadgets.end() || git->second.window != id) plan.removedGadgets.emplace_back(id, gid);
        }
      }
      // This covers new and existing windows alike; for a new window view is null, so every gadget
      // is copied in full.
      for (int gid : ws.gadgets) {
        auto git = d.gadgets.find(gid);
        if (git == d.gadgets.end()) continue;
        const GadgetState& g = git->second;
        fltk::GadgetView* view = mw ? mw->Find(gid) : nullptr;
        const int imageId = g.spec.imageId;
        auto rit = d.imageRevisions.find(imageId);
        const std::uint64_t imageRevision = rit == d.imageRevisions.end() ? 0 : rit->second;
        const bool hasImage = g.spec.kind == GadgetKind::ImageButton || g.spec.kind == GadgetKind::ImageView;
        const bool imageChanged = hasImage && (!view || view->imageId != imageId || view->imageRevision != imageRevision);
        // Unchanged gadget with the same image: nothing to copy.
        if (view && view->revision == g.revision && !imageChanged) continue;
        fltk::GadgetChange c;
        CopyState(g, view, c);
        if (imageChanged) {
          auto iit = d.images.find(imageId);
          c.image = iit == d.images.end() ? Image() : iit->second;
          c.imageRevision = imageRevision;
        }
        plan.gadgets.emplace_back(id, std::move(c));
      }
    }
    if (d.menuRevision != seenMenuRevision_) {
      // Structure is copied only when it really differs, while item state is always copied once
      // the menu revision moves.
      if (!fltk::SameMenus(d.menus[0], menus_[0]) || !fltk::SameMenus(d.menus[1], menus_[1])) {
        if (menuOpen) {
          complete = false;
        } else {
          plan.menuStructure = true;
          plan.menus[0] = d.menus[0];
          plan.menus[1] = d.menus[1];
        }
      }
      plan.menuState = true;
      plan.items = d.items;
      plan.attachedMenu = d.attachedMenu;
      if (complete) seenMenuRevision_ = d.menuRevision;
    }
    return complete;
  }

  // Copies a gadget's state; a text area gets only the text it does not show
  // yet (all of it after a replacement).
  static void CopyState(const GadgetState& g, const fltk::GadgetView* view, fltk::GadgetChange& c) {
    GadgetState& s = c.state;
    s.spec = g.spec;
    s.window = g.window;
    s.enabled = g.enabled;
    s.visible = g.visible;
    s.currentColour = g.currentColour;
    s.progressMax = g.progressMax;
    s.progressValue = g.progressValue;
    s.selected = g.selected;
    s.scrollToEnd = g.scrollToEnd;
    s.textResets = g.textResets;
    s.revision = g.revision;
    if (g.spec.kind == GadgetKind::TextArea) {
      size_t offset = view && view->textResets == g.textResets ? view->MirroredTextLength() : 0;
      // Text that shrank without a reset is sent again in full.
      if (offset > g.text.size()) offset = 0;
      c.textOffset = offset;
      s.text.assign(g.text, offset, std::string::npos);
      size_t first = 0;
      for (size_t i = 0; i < g.runs.size(); ++i)
        if (g.runs[i].offset <= offset) first = i;
      s.runs.assign(g.runs.begin() + static_cast<std::ptrdiff_t>(std::min(first, g.runs.size())), g.runs.end());
    } else {
      s.text = g.text;
    }
    if (g.spec.kind == GadgetKind::List) s.rows = g.rows;
  }

  void Apply(SyncPlan& plan) {
    // Closed windows are destroyed before anything is created.
    for (int id : plan.closeWindows) windows_.erase(id);
    std::vector<fltk::ModelWindow*> created;
    for (const auto& ws : plan.openWindows) {
      // A replaced window is destroyed before its successor takes the same id.
      windows_.erase(ws.spec.id);
      auto mw = std::make_unique<fltk::ModelWindow>(ws, &Impl::CloseRequested);
      created.push_back(mw.get());
      // A new menu window has a fresh bar, so the menu array must be attached to it again.
      if (ws.spec.id == fltk::kMenuWindow) attachedItems_ = nullptr;
      windows_[ws.spec.id] = std::move(mw);
    }
    for (const auto& [id, title] : plan.titles) {
      if (auto it = windows_.find(id); it != windows_.end()) it->second->SetTitle(title);
    }
    for (const auto& [wid, gid] : plan.removedGadgets) {
      if (auto it = windows_.find(wid); it != windows_.end()) it->second->RemoveGadget(gid);
    }
    for (auto& [wid, change] : plan.gadgets) {
      auto it = windows_.find(wid);
      if (it == windows_.end()) continue;
      fltk::ModelWindow& mw = *it->second;
      fltk::GadgetView* view = mw.Find(change.state.spec.id);
      if (!view) {
        // begin and end make the new widget a child of this window.
        mw.window()->begin();
        auto made = fltk::MakeGadgetView(change.state.spec, mw.yOffset(), *this);
        mw.window()->end();
        // A gadget kind without a view is skipped.
        if (!made) continue;
        view = made.get();
        mw.AddGadget(change.state.spec.id, std::move(made));
      }
      view->Apply(change);
      if (change.image) {
        view->imageId = change.state.spec.imageId;
        view->imageRevision = change.imageRevision;
      }
    }
    // Window revisions are stored only after the gadget changes are applied.
    for (const auto& [id, revision] : plan.windowRevisions) {
      if (auto it = windows_.find(id); it != windows_.end()) it->second->revision = revision;
    }
    ApplyMenus(plan);
    // New windows are shown last, once their gadgets and menus are in place.
    for (auto* mw : created) mw->window()->show();
  }

  void ApplyMenus(const SyncPlan& plan) {
    if (plan.menuStructure) {
      menus_[0] = plan.menus[0];
      menus_[1] = plan.menus[1];
      arrays_[0].Build(menus_[0], &Impl::MenuPicked);
      arrays_[1].Build(menus_[1], &Impl::MenuPicked);
      // Rebuilt arrays move the items, so the bar must be given the new pointer.
      attachedItems_ = nullptr;
    }
    if (plan.menuState) {
      items_ = plan.items;
      attachedMenu_ = plan.attachedMenu;
      arrays_[0].ApplyEnabled(items_);
      arrays_[1].ApplyEnabled(items_);
    }
    auto it = windows_.find(fltk::kMenuWindow);
    if (it == windows_.end() || !it->second->menuBar()) return;
    // attachedMenu_ 1 picks arrays_[0], and any other value, including the initial 2, picks
    // arrays_[1].
    Fl_Menu_Item* wanted = arrays_[attachedMenu_ == 1 ? 0 : 1].items();
    Fl_Menu_Bar* bar = it->second->menuBar();
    // The bar is reassigned only when the pointer changes.
    if (wanted != attachedItems_) {
      bar->menu(wanted);
      attachedItems_ = wanted;
    }
    if (plan.menuState || plan.menuStructure) bar->redraw();
  }

  // The single instance that FLTK's static callbacks post to; null after destruction.
  static inline Impl* active_ = nullptr;
  ToolkitModel& model_;
  std::map<int, std::unique_ptr<fltk::ModelWindow>> windows_;
  std::uint64_t seenRevision_ = 0;
  std::uint64_t seenMenuRevision_ = 0;
  MenuBar menus_[2];
  fltk::MenuArray arrays_[2];
  std::map<int, MenuItemState> items_;
  int attachedMenu_ = 2;
  // The array last handed to the menu bar, or null to force reattaching.
  Fl_Menu_Item* attachedItems_ = nullptr;
  bool syncing_ = false;
  bool posted_ = false;
  std::atomic<bool> awakePending_{false};
  std::mutex queueMutex_;
  std::deque<std::shared_ptr<PendingRequester>> queue_;
  bool closing_ = false;
};

FltkFrontend::FltkFrontend(ToolkitModel& model) : impl_(std::make_unique<Impl>(model)) {}

FltkFrontend::~FltkFrontend() = default;

void FltkFrontend::Pump(int timeoutMs) { impl_->Pump(timeoutMs); }
void FltkFrontend::Flush() { impl_->Flush(); }
RequesterAnswer FltkFrontend::ShowRequester(const RequesterRequest& request) { return impl_->ShowRequester(request); }
void FltkFrontend::ModelChanged() { impl_->Wake(); }
bool FltkFrontend::IsPainted(int window) const { return impl_->IsPainted(window); }
bool FltkFrontend::TextShown() const { return impl_->TextShown(); }

}  // namespace velmora
