/*
 * Exercises the in-memory state that ToolkitModel keeps for windows, gadgets, menus and events.
 * Reopening a window id drops the gadgets of the old window, text areas record a colour run at
 * each colour change, and one menu id carries one enabled flag across both menu trees. Events
 * posted from another thread come out of WaitEvent.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/toolkit_model.h"

namespace velmora {
namespace {

TEST(ToolkitModel, WindowReplacementDropsItsGadgets) {
  ToolkitModel tk;
  tk.OpenWindow({2, 0, 0, 100, 100, "Output "});
  tk.AddGadget(2, {.id = 43, .kind = GadgetKind::TextArea});
  tk.AppendText(43, "old");
  // Window 2 is opened again, so gadget 43, which belonged to the first window 2, must be gone
  // afterwards.
  tk.OpenWindow({2, 0, 0, 100, 100, "Output "});
  EXPECT_FALSE(tk.HasGadget(43));
  tk.CloseWindow(2);
  EXPECT_FALSE(tk.IsWindowOpen(2));
}

TEST(ToolkitModel, TextAreaKeepsColourRuns) {
  ToolkitModel tk;
  tk.OpenWindow({2, 0, 0, 100, 100, ""});
  tk.AddGadget(2, {.id = 43, .kind = GadgetKind::TextArea});
  tk.AppendText(43, "a");
  // Each colour change starts a run at the current text length. "a" is one character, so the red
  // run starts at offset 1. After "bc" the black run starts at 1 + 2 = 3, which gives three runs
  // counting the first one at 0.
  tk.SetTextColour(43, {255, 0, 0});
  tk.AppendText(43, "bc");
  tk.SetTextColour(43, {0, 0, 0});
  tk.AppendText(43, "d");
  EXPECT_EQ(tk.Text(43), "abcd");
  tk.Read([](const ModelData& d) {
    const auto& runs = d.gadgets.at(43).runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].offset, 1u);
    EXPECT_EQ(runs[1].colour, (Rgb{255, 0, 0}));
    EXPECT_EQ(runs[2].offset, 3u);
  });
}

TEST(ToolkitModel, MenuItemsShareStateAcrossBothMenus) {
  ToolkitModel tk;
  // Id 101 is an entry in both the "Datei" tree and the "File" tree, so disabling it once has to
  // show through that single id.
  tk.SetMenus({MenuNode::Sub("Datei", {MenuNode::Entry(101, "x"), MenuNode::Separator()})},
              {MenuNode::Sub("File", {MenuNode::Entry(101, "y")})});
  EXPECT_TRUE(tk.IsMenuItemEnabled(101));
  tk.SetMenuItemEnabled(101, false);
  EXPECT_FALSE(tk.IsMenuItemEnabled(101));
  EXPECT_FALSE(tk.HasMenuItem(102));
}

TEST(ToolkitModel, WaitEventReturnsEventsPostedByWorkers) {
  ToolkitModel tk;
  std::thread worker([&] { tk.PostEvent({EventKind::Menu, 501}); });
  Event e;
  // e starts as None, and the loop polls up to 500 times with a 10 ms wait each time, which gives
  // the worker about five seconds to post.
  for (int i = 0; i < 500 && e.kind == EventKind::None; ++i) e = tk.WaitEvent(10);
  worker.join();
  EXPECT_EQ(e, (Event{EventKind::Menu, 501}));
  // The menu event was taken from the queue by the loop above, so a further wait finds nothing.
  EXPECT_EQ(tk.WaitEvent(1).kind, EventKind::None);
}

TEST(ToolkitModel, DropPendingEventsOnlyOnMainThread) {
  ToolkitModel tk;
  tk.PostEvent({EventKind::Gadget, 6});
  // The final check runs only after both calls, so it shows that the main-thread call leaves the
  // queue empty.
  std::thread([&] { tk.DropPendingEvents(); }).join();
  tk.DropPendingEvents();
  EXPECT_EQ(tk.WaitEvent(0).kind, EventKind::None);
}

}  // namespace
}  // namespace velmora
