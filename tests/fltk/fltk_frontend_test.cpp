// The FLTK front end under a private Xvfb: what the model says must be on the
// screen, and what the user does must come back as model events.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "fltk/x_session.h"
#include "platform/fltk/fltk_frontend.h"
#include "platform/toolkit_model.h"

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

namespace velmora {
namespace {

using test::WindowRect;
using test::XSession;

constexpr int kMenuBarHeight = 25;

std::string ShotPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(VELMORA_FLTK_SHOT_DIR);
  std::filesystem::create_directories(dir);
  return (dir / (name + ".png")).string();
}

MenuBar TestMenu(const std::string& file, const std::string& exit) {
  return {MenuNode::Sub(file, {MenuNode::Entry(101, exit), MenuNode::Separator(), MenuNode::Entry(201, "Hifidelio a/b & _c")}),
          MenuNode::Sub("Hilfe", {MenuNode::Entry(501, "English"), MenuNode::Entry(504, "   Info")})};
}

class FltkFrontendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { x_ = new XSession(); }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }

  void SetUp() override {
    if (!x_->ok()) GTEST_SKIP() << "no X server for the FLTK tests: " << x_->error();
    model_ = std::make_unique<ToolkitModel>();
    frontend_ = std::make_unique<FltkFrontend>(*model_);
    model_->SetFrontend(frontend_.get());
  }

  void TearDown() override {
    frontend_.reset();
    model_.reset();
  }

  // Runs the windows until `done` holds (or 5 s passed); events stay queued.
  bool PumpUntil(const std::function<bool()>& done, int seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      frontend_->Pump(10);
      if (done()) return true;
    }
    return false;
  }
  void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) frontend_->Pump(10);
  }
  WindowRect Shown(const std::string& title) {
    WindowRect r;
    PumpUntil([&] { return (r = x_->FindWindow(title)).found; });
    PumpFor(150);  // let it paint
    return r;
  }
  // The next event within 2 s of pumping, or None.
  Event NextEvent() {
    Event e;
    PumpUntil([&] { return (e = model_->WaitEvent(0)).kind != EventKind::None; });
    return e;
  }
  // What the user does runs beside the main thread, which keeps pumping:
  // menus and requesters run their own loops inside a pump.
  template <typename F>
  auto User(F script) {
    auto done = std::async(std::launch::async, script);
    PumpUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
    return done.get();
  }
  static bool Click(int x, int y) {
    return x_->Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  void OpenMainWindow() {
    model_->SetMenus(TestMenu("Datei", "Beenden"), TestMenu("File", "Exit"));
    model_->SetMenuItemEnabled(201, false);
    model_->OpenWindow({0, 5, 5, 610, 500, "Velmora  V3.25", true});
  }

  static inline XSession* x_ = nullptr;
  std::unique_ptr<ToolkitModel> model_;
  std::unique_ptr<FltkFrontend> frontend_;
};

TEST_F(FltkFrontendTest, WindowsShowTheirSizeTextColoursAndImages) {
  OpenMainWindow();
  Image picture(170, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 170; ++x) picture.SetPixel(x, y, {20, 200, 40});
  model_->SetImage(29, picture);
  model_->AddGadget(0, {.id = 6, .kind = GadgetKind::ImageButton, .x = 220, .y = 60, .w = 170, .h = 120, .imageId = 29});
  model_->AddGadget(0, {.id = 27, .kind = GadgetKind::TextArea, .x = 10, .y = 250, .w = 590, .h = 220});
  model_->AppendText(27, "schwarze Zeile mit Umlauten äöü\r\n");
  model_->SetTextColour(27, {255, 0, 0});
  model_->AppendText(27, "rote Zeile\r\n");
  model_->OpenWindow({2, 635, 5, 540, 500, "Output ", true});
  model_->AddGadget(2, {.id = 43, .kind = GadgetKind::TextArea, .x = 10, .y = 10, .w = 520, .h = 480});
  model_->AppendText(43, "nur schwarz\n");

  const WindowRect main = Shown("Velmora  V3.25");
  const WindowRect output = Shown("Output ");
  ASSERT_TRUE(main.found && output.found);
  EXPECT_EQ(main.w, 610);
  EXPECT_EQ(main.h, 500 + kMenuBarHeight);
  EXPECT_EQ(output.w, 540);
  EXPECT_EQ(output.h, 500);
  ASSERT_TRUE(frontend_->IsPainted(0));

  Image shot = x_->Screenshot(ShotPath("windows"));
  ASSERT_FALSE(shot.empty());
  const WindowRect log{true, main.x + 14, main.y + kMenuBarHeight + 254, 570, 200};
  EXPECT_TRUE(test::AnyPixel(shot, log, test::IsRed));
  EXPECT_TRUE(test::AnyPixel(shot, log, test::IsDark));
  const WindowRect outputText{true, output.x + 14, output.y + 14, 500, 460};
  EXPECT_FALSE(test::AnyPixel(shot, outputText, test::IsRed));
  EXPECT_EQ(shot.Pixel(main.x + 305, main.y + kMenuBarHeight + 120), (Rgb{20, 200, 40}));

  // A replaced text loses its old colours; a new image replaces the old one
  // (the network graph is redrawn this way many times a second).
  model_->SetTextColour(27, {0, 0, 0});
  model_->SetText(27, "neu\n");
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 170; ++x) picture.SetPixel(x, y, {250, 250, 0});
  model_->SetImage(29, picture);
  PumpFor(200);
  shot = x_->Screenshot(ShotPath("windows_replaced"));
  EXPECT_FALSE(test::AnyPixel(shot, log, test::IsRed));
  EXPECT_TRUE(test::AnyPixel(shot, log, test::IsDark));
  EXPECT_EQ(shot.Pixel(main.x + 305, main.y + kMenuBarHeight + 120), (Rgb{250, 250, 0}));

  model_->CloseWindow(2);
  EXPECT_TRUE(PumpUntil([&] { return !x_->FindWindow("Output ").found; }));
}

TEST_F(FltkFrontendTest, GreyedMenuItemStaysGreyAcrossTheLanguageSwitch) {
  OpenMainWindow();
  const WindowRect main = Shown("Velmora  V3.25");
  ASSERT_TRUE(main.found);
  for (int menu : {1, 2}) {
    SCOPED_TRACE(menu);
    model_->AttachMenu(menu);
    PumpFor(100);
    const Image shot = User([&] {
      Click(main.x + 15, main.y + 12);
      Pause(400);
      Image img = x_->Screenshot(ShotPath("menu" + std::to_string(menu)));
      x_->Xdotool({"key", "Escape"});
      return img;
    });
    ASSERT_FALSE(shot.empty());
    // The popup opens under the title: items 101 and 201, greyed 201.
    const std::vector<bool> rows = test::MenuRowsDark(shot, {true, main.x + 8, main.y + kMenuBarHeight + 4, 80, 50});
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[0]);
    EXPECT_FALSE(rows[1]);
    PumpFor(150);
  }
  EXPECT_FALSE(model_->IsMenuItemEnabled(201));
}

TEST_F(FltkFrontendTest, UserInputBecomesModelEvents) {
  OpenMainWindow();
  model_->AddGadget(0, {.id = 14, .kind = GadgetKind::Ipv4Field, .x = 410, .y = 35, .w = 180, .h = 20, .text = "192.168.001.001"});
  model_->AddGadget(0, {.id = 24, .kind = GadgetKind::TextField, .x = 510, .y = 162, .w = 80, .h = 20, .text = "root"});
  model_->AddGadget(0, {.id = 45, .kind = GadgetKind::Button, .x = 220, .y = 450, .w = 100, .h = 40, .text = "Mein Hifidelio"});
  model_->OpenWindow({2, 635, 5, 540, 500, "Output ", true});
  model_->AddGadget(2, {.id = 44, .kind = GadgetKind::List, .x = 10, .y = 10, .w = 520, .h = 430,
                        .columns = {{"IP Adresse", 100}, {"Gerätename", 399}}});
  model_->AddListRow(44, {"127.0.0.1", "@C1 kein Format"});
  model_->AddListRow(44, {"127.0.0.2", "No name"});
  const WindowRect main = Shown("Velmora  V3.25");
  const WindowRect output = Shown("Output ");
  ASSERT_TRUE(main.found && output.found);
  const int top = main.y + kMenuBarHeight;

  // Menu item picked.
  ASSERT_TRUE(User([&] { return Click(main.x + 15, main.y + 12) && (Pause(300), Click(main.x + 40, top + 12)); }));
  EXPECT_EQ(NextEvent(), (Event{EventKind::Menu, 101}));

  // Alt+P in the main window, whichever widget has the focus.
  ASSERT_TRUE(Click(main.x + 540, top + 172));
  ASSERT_TRUE(x_->Xdotool({"key", "alt+p"}));
  EXPECT_EQ(NextEvent(), (Event{EventKind::Menu, 999}));

  // Typing into a field: model text first, then the event.
  ASSERT_TRUE(x_->Xdotool({"key", "End", "x"}));
  EXPECT_EQ(NextEvent(), (Event{EventKind::Gadget, 24}));
  EXPECT_EQ(model_->Text(24), "rootx");

  // IPv4 field: shows the unpadded form; a box above 255 is cut to 255.
  EXPECT_EQ(model_->Text(14), "192.168.001.001");  // the model keeps what it was given
  ASSERT_TRUE(Click(main.x + 420, top + 45));
  ASSERT_TRUE(x_->Xdotool({"key", "ctrl+a", "BackSpace", "3", "0", "0"}));
  PumpFor(200);
  EXPECT_EQ(model_->Text(14), "255.168.1.1");
  EXPECT_EQ(model_->WaitEvent(0), (Event{EventKind::Gadget, 14}));
  model_->DropPendingEvents();

  // Button, list selection (no event of its own, but kept in the model).
  ASSERT_TRUE(Click(main.x + 270, top + 470));
  EXPECT_EQ(NextEvent(), (Event{EventKind::Gadget, 45}));
  ASSERT_TRUE(Click(output.x + 60, output.y + 10 + 20 + 22));
  EXPECT_TRUE(PumpUntil([&] { return model_->IsListRowSelected(44, 1); }));
  // '@' in a cell is text, not a format code (C1 would paint it red).
  const Image shot = x_->Screenshot(ShotPath("input"));
  EXPECT_FALSE(test::AnyPixel(shot, {true, output.x + 12, output.y + 32, 500, 40}, test::IsRed));

  // Escape closes nothing; the close box asks, the model decides.
  ASSERT_TRUE(x_->Xdotool({"mousemove", std::to_string(output.x + 300), std::to_string(output.y + 300), "key", "Escape"}));
  PumpFor(200);
  EXPECT_EQ(model_->WaitEvent(0).kind, EventKind::None);
  EXPECT_TRUE(x_->FindWindow("Output ").found);
  ASSERT_TRUE(x_->RequestClose("Output "));
  EXPECT_EQ(NextEvent(), (Event{EventKind::Close, 2}));
  EXPECT_TRUE(x_->FindWindow("Output ").found);
}

TEST_F(FltkFrontendTest, WorkerChangesReachTheWindowsWhileADialogRuns) {
  model_->OpenWindow({2, 635, 5, 540, 500, "Output ", true});
  model_->AddGadget(2, {.id = 43, .kind = GadgetKind::TextArea, .x = 10, .y = 10, .w = 520, .h = 480});
  const WindowRect output = Shown("Output ");
  ASSERT_TRUE(output.found);
  const WindowRect text{true, output.x + 14, output.y + 14, 500, 200};
  // The main thread asks; while its dialog runs its own loop, a worker writes.
  auto user = std::async(std::launch::async, [&] {
    WindowRect dialog;
    for (int i = 0; i < 200 && !(dialog = x_->FindWindow("Frage")).found; ++i) Pause(50);
    model_->SetTextColour(43, {255, 0, 0});
    model_->AppendText(43, "vom Worker\n");
    Pause(500);
    Image img = x_->Screenshot(ShotPath("dialog_and_worker"));
    // Answer until the dialog is gone, so the main thread never stays in it.
    for (int i = 0; i < 40 && dialog.found; ++i) {
      x_->Xdotool({"mousemove", std::to_string(dialog.x + 5), std::to_string(dialog.y + 5), "key", "Return"});
      Pause(300);
      dialog = x_->FindWindow("Frage");
    }
    return img;
  });
  EXPECT_TRUE(model_->Ask({RequesterKind::Message, "Frage", "Warten", "", ""}).accepted);
  // Pumping sends the closed dialog's window away, so the worker sees it go.
  PumpUntil([&] { return user.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
  EXPECT_TRUE(test::AnyPixel(user.get(), text, test::IsRed));
}

struct RequesterCase {
  const char* name;
  RequesterRequest request;
  std::vector<std::string> keys;
  bool accepted;
  std::string text;  // expected answer text, or its ending for file paths
};

TEST_F(FltkFrontendTest, WorkerRequestersAreAnsweredThroughTheMainThread) {
  const std::vector<RequesterCase> cases = {
      {"message", {RequesterKind::Message, "Fehler", "@Text & mehr", "", ""}, {"Return"}, true, ""},
      {"yes", {RequesterKind::YesNo, "Frage", "Weiter?", "", ""}, {"Return"}, true, ""},
      {"no", {RequesterKind::YesNo, "Frage", "Weiter?", "", ""}, {"Escape"}, false, ""},
      {"input", {RequesterKind::Text, "DEV_ID", "Neuer Wert:", "abc", ""}, {"d", "Return"}, true, "abcd"},
      {"input cancelled", {RequesterKind::Text, "DEV_ID", "Neuer Wert:", "abc", ""}, {"Escape"}, false, ""},
      {"save", {RequesterKind::SaveFile, "Speichern", "", "Velmora.ini", "Settings (*.ini)|*.ini"}, {"Return"}, true,
       "/Velmora.ini"},
      {"open cancelled", {RequesterKind::OpenFile, "Laden", "", "", "Settings (*.ini)|*.ini"}, {"Escape"}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = std::async(std::launch::async, [&] { return model_->Ask(c.request); });
    const bool answered = User([&] {
      WindowRect dialog;
      for (int i = 0; i < 100 && !(dialog = x_->FindWindow(c.request.title)).found; ++i) Pause(50);
      if (!dialog.found) return false;
      Pause(200);
      std::vector<std::string> args{"mousemove", std::to_string(dialog.x + 5), std::to_string(dialog.y + 5), "key"};
      args.insert(args.end(), c.keys.begin(), c.keys.end());
      return x_->Xdotool(args);
    });
    const bool ready =
        answered && PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    if (!ready) frontend_.reset();  // declines the requester, so the worker ends
    ASSERT_TRUE(ready);
    const RequesterAnswer a = answer.get();
    EXPECT_EQ(a.accepted, c.accepted);
    EXPECT_TRUE(a.text.ends_with(c.text)) << a.text;
  }
}

// Button captions of the modal dialog, which is then declined.
void ReadButtonsAndDecline(void* data) {
  auto* captions = static_cast<std::vector<std::string>*>(data);
  Fl_Window* dialog = Fl::modal();
  if (!dialog) return;
  for (int i = 0; i < dialog->children(); ++i)
    if (auto* b = dynamic_cast<Fl_Button*>(dialog->child(i)); b && b->label()) captions->push_back(b->label());
  dialog->do_callback();
}

// The German menu bar attached means a German interface: Ja and Nein.
TEST_F(FltkFrontendTest, YesNoButtonsFollowTheAttachedMenuLanguage) {
  OpenMainWindow();
  for (const int menu : {1, 2}) {
    model_->AttachMenu(menu);
    std::vector<std::string> captions;
    Fl::add_timeout(0.2, &ReadButtonsAndDecline, &captions);
    EXPECT_FALSE(model_->AskYesNo("Frage", "Weiter?"));
    Fl::remove_timeout(&ReadButtonsAndDecline, &captions);
    const std::vector<std::string> expected = menu == 1 ? std::vector<std::string>{"Ja", "Nein"}
                                                        : std::vector<std::string>{"Yes", "No"};
    EXPECT_EQ(captions, expected);
  }
}

}  // namespace
}  // namespace velmora
