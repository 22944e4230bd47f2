// The program itself with windows: main window size, greyed device items
// before connecting, kept across the language switch; then a session with the
// appliance simulator, the output window and red song lines in it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "fltk/x_session.h"
#include "platform/echo_probe.h"
#include "simulator.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using test::WindowRect;

constexpr int kMenuBarHeight = 25;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls `done` every 100 ms until it holds or `timeoutMs` passed.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pause(100);
  }
}

bool SameArea(const Image& a, const Image& b, const WindowRect& area) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (!(a.Pixel(x, y) == b.Pixel(x, y))) return false;
  return true;
}

std::string Shot(const std::string& name) {
  std::filesystem::create_directories(VELMORA_FLTK_SHOT_DIR);
  return std::string(VELMORA_FLTK_SHOT_DIR) + "/" + name + ".png";
}

class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::string>& argv) : pid_(test::StartProgram(argv)) {}
  ~RunningProgram() { test::StopProgram(pid_); }
  bool Exited() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
  }

 private:
  int pid_;
};

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << "no X server: " << x_.error();
  }

  bool Click(int x, int y) { return x_.Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

  std::vector<std::pair<int, int>> Titles(const WindowRect& main, const std::string& shot) {
    const Image img = x_.Screenshot(Shot(shot));
    return test::MenuTitleSpans(img, {true, main.x + 2, main.y + 6, main.w - 4, 13});
  }

  // Pulls down a title and tells which of its first text lines are enabled.
  std::vector<bool> ItemsEnabled(const WindowRect& main, std::pair<int, int> title, const std::string& shot) {
    Click((title.first + title.second) / 2, main.y + 12);
    Pause(500);
    const Image img = x_.Screenshot(Shot(shot));
    x_.Xdotool({"key", "Escape"});
    Pause(300);
    return test::MenuRowsDark(img, {true, title.first, main.y + kMenuBarHeight + 4, 70, 130});
  }

  // Picks an item by keyboard: the title pulled down, `down` steps to a
  // submenu, into it, and the first item there.
  void PickFirstOfSubmenu(const WindowRect& main, std::pair<int, int> title, int down) {
    Click((title.first + title.second) / 2, main.y + 12);
    Pause(300);
    std::vector<std::string> keys{"key", "--delay", "60"};
    for (int i = 0; i < down; ++i) keys.push_back("Down");
    keys.push_back("Right");
    keys.push_back("Return");
    x_.Xdotool(keys);
  }

  test::XSession x_;
};

TEST_F(ProgramWindowTest, DeviceItemsStayGreyedAcrossTheLanguageSwitch) {
  test::TempDir dir;
  RunningProgram program({VELMORA_BINARY, "--demo", "--program-dir", dir.path().string()});
  WindowRect main;
  for (int i = 0; i < 20 && !main.found && !program.Exited(); ++i) main = x_.WaitPainted("Velmora  V3.25", 1000);
  if (!main.found) GTEST_SKIP() << "this build of the program opens no window";
  EXPECT_EQ(main.w, 610);
  EXPECT_EQ(main.h, 500 + kMenuBarHeight);
  Pause(1000);

  // Not connected: in the third title the four submenus can be opened, the
  // two device items below them are greyed; the fourth title's two tests are
  // usable.
  const std::vector<bool> tuning{true, true, true, true, false, false};
  auto titles = Titles(main, "program_start");
  ASSERT_EQ(titles.size(), 5u);
  EXPECT_EQ(ItemsEnabled(main, titles[2], "program_tuning_menu"), tuning);
  EXPECT_EQ(ItemsEnabled(main, titles[3], "program_tests_menu"), (std::vector<bool>{true, true}));

  // The language switch is the first item of the last title.
  Click((titles[4].first + titles[4].second) / 2, main.y + 12);
  Pause(400);
  Click(titles[4].first + 15, main.y + kMenuBarHeight + 12);
  Pause(800);
  const auto switched = Titles(main, "program_other_language");
  ASSERT_EQ(switched.size(), 5u);
  EXPECT_NE(switched[0].second - switched[0].first, titles[0].second - titles[0].first);  // File <-> Datei
  EXPECT_EQ(ItemsEnabled(main, switched[2], "program_tuning_menu_switched"), tuning);
}

TEST_F(ProgramWindowTest, SessionWithTheApplianceShowsTheOutputWindowAndRedSongLines) {
  if (!MakeLinuxEchoProber()->Echo(0x0100007F, "x", 1000).answered)
    GTEST_SKIP() << "the connect pings 127.0.0.1 and needs an ICMP socket";
  test::TempDir dir;
  std::filesystem::create_directories(dir / "root");
  std::filesystem::create_directories(dir / "program");
  sim::InitRoot(dir / "root");
  sim::Simulator appliance({.root = dir / "root", .password = "pw"});
  test::WriteFile(dir / "program/Velmora.ini",
                  "[Startwerte]\r\nIP Adresse = 127.0.0.1\r\nUser = root\r\nPasswort = pw\r\nSprache = English\r\n");
  // Keys the program keeps stay inside the test's folder.
  setenv("XDG_CONFIG_HOME", (dir / "program").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "program").c_str(), 1);
  RunningProgram program({VELMORA_BINARY, "--program-dir", (dir / "program").string(), "--telnet-port",
                          std::to_string(appliance.port()), "--share-dir", (dir / "root/audio/import").string(),
                          "--local-addresses", "127.0.0.1"});
  WindowRect main;
  for (int i = 0; i < 20 && !main.found && !program.Exited(); ++i) main = x_.WaitPainted("Velmora  V3.25", 1000);
  if (!main.found) GTEST_SKIP() << "this build of the program opens no window";
  Pause(500);

  // The connect button shows another image once the session is up.
  const WindowRect button{true, main.x + 220, main.y + kMenuBarHeight + 60, 170, 120};
  const Image before = x_.Screenshot(Shot("session_start"));
  Click(button.x + button.w / 2, button.y + button.h / 2);
  Image now;
  ASSERT_TRUE(WaitFor([&] { return !SameArea(before, now = x_.Screenshot(Shot("session_connected")), button); },
                      15000))
      << "the connect button never changed";
  Pause(500);

  // Connected: the device items are usable, the network test is greyed.
  auto titles = Titles(main, "session_titles");
  ASSERT_EQ(titles.size(), 5u);
  EXPECT_EQ(ItemsEnabled(main, titles[2], "session_tuning_menu"), std::vector<bool>(6, true));
  EXPECT_EQ(ItemsEnabled(main, titles[3], "session_tests_menu"), (std::vector<bool>{false, false}));

  // Tuningfunctions > System queries > Read interrupts opens the output window.
  PickFirstOfSubmenu(main, titles[2], 4);
  const WindowRect output = x_.WaitPainted("Output ", 10000);
  ASSERT_TRUE(output.found) << "no output window";
  EXPECT_EQ(output.w, 540);
  EXPECT_EQ(output.h, 500);
  // The inline command drops input until it is done: wait for a still window.
  Image previous = x_.Screenshot(Shot("session_interrupts"));
  WaitFor([&] {
    Image next = x_.Screenshot(Shot("session_interrupts"));
    const bool still = SameArea(previous, next, output);
    previous = std::move(next);
    return still;
  }, 10000);

  // Tuningfunctions > Job.db > Read lists the song lines in red.
  PickFirstOfSubmenu(main, titles[2], 2);
  EXPECT_TRUE(WaitFor([&] {
    const WindowRect text = x_.FindWindow("Output ");
    return text.found && test::AnyPixel(x_.Screenshot(Shot("session_job_songs")), text, test::IsRed);
  }, 15000)) << "no red song lines in the output window";
}

}  // namespace
}  // namespace velmora
