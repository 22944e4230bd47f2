// The program itself with windows, against its built-in appliance simulator:
// main window size, greyed device items before connecting, kept across the
// language switch.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "fltk/x_session.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using test::WindowRect;

constexpr int kMenuBarHeight = 25;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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

}  // namespace
}  // namespace velmora
