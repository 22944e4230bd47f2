// The network test: bar and percentage rules, the raster, the worker's
// fields and graph, and its stop.
#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "diagnostics/graph_raster.h"
#include "diagnostics/network_test.h"
#include "diagnostics_fixture.h"
#include "platform/png_image.h"
#include "support/run_program.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

constexpr Rgb kRed{255, 0, 0}, kYellow{255, 255, 0}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// The cases expect 8 per ms below 10 (9 → 72), 1.6 per ms from 10 to 100 (100 → 160) and 0.24 per
// ms above, rounded (999 → 239.76 → 240); 1000 gives 239 and above 1000 the previous bar is kept
// (33).
TEST(NetworkTestRules, BarHeightHasOneScalePerRange) {
  struct Case {
    int t, previous, bar;
  };
  const Case cases[] = {{0, 50, 0},     {9, 0, 72},     {10, 0, 16},     {100, 0, 160},
                        {101, 0, 24},   {999, 0, 240},  {1000, 7, 239},  {1001, 33, 33}};
  for (const auto& c : cases) EXPECT_EQ(graph::BarHeight(c.t, c.previous), c.bar) << c.t;
}

TEST(NetworkTestRules, PercentageRoundsHalfToEven) {
  // 2 of 3 is 66.67 → 67; 12.5 → 12 and 37.5 → 38 both go to the even neighbour; no failures give
  // 100.
  EXPECT_EQ(graph::RoundHalfEven(PercentGood(2, 1)), 67);
  EXPECT_EQ(graph::RoundHalfEven(PercentGood(1, 7)), 12);  // 12.5
  EXPECT_EQ(graph::RoundHalfEven(PercentGood(1, 0)), 100);
  EXPECT_EQ(graph::RoundHalfEven(PercentGood(3, 5)), 38);  // 37.5
}

TEST(NetworkTestRaster, InitialGraphIsGradientWithFourGridRows) {
  const Image g = graph::InitialGraph();
  ASSERT_EQ(g.width, 440);
  ASSERT_EQ(g.height, 240);
  // Rows 0, 80, 160 and 239 are black grid lines at every column checked, between gradient rows.
  for (int x : {0, 219, 439}) {
    for (int row : {0, 80, 160, 239}) EXPECT_EQ(g.Pixel(x, row), kBlack) << x << "," << row;
    EXPECT_EQ(g.Pixel(x, 100), kYellow);
    EXPECT_EQ(g.Pixel(x, 200), kGreen);
    EXPECT_EQ(g.Pixel(x, 238), kGreen);
  }
  EXPECT_EQ(graph::BackgroundColour(0), kRed);
  // Halfway between the stops each channel is halfway too.
  const Rgb quarter = g.Pixel(5, 50), threeQuarter = g.Pixel(5, 150);
  EXPECT_EQ(quarter.r, 255);
  EXPECT_NEAR(quarter.g, 128, 1);
  EXPECT_NEAR(threeQuarter.r, 128, 1);
  EXPECT_EQ(threeQuarter.g, 255);
}

TEST(NetworkTestRaster, ScrollMovesOnePixelLeftAndRefreshesTheLastColumn) {
  Image before = graph::InitialGraph();
  before.SetPixel(0, 30, {1, 2, 3});
  before.SetPixel(439, 30, {4, 5, 6});
  Image after;
  // Column 439 moves to 438, column 0 is dropped, and the new last column gets the background of
  // its row, black on grid rows.
  graph::ScrollLeft(before, after);
  EXPECT_EQ(after.Pixel(438, 30), (Rgb{4, 5, 6}));
  EXPECT_EQ(after.Pixel(439, 30), graph::BackgroundColour(30));
  EXPECT_EQ(after.Pixel(439, 80), kBlack);
  EXPECT_NE(after.Pixel(0, 30), (Rgb{1, 2, 3}));
}

// The worker on a scripted echo: each queued result is one cycle.
struct RunningTest : DiagnosticsHarness {
  RunningTest() {
    app.state.deviceIp.set("127.0.0.1");
    // A zero pause lets queued cycles run back to back.
    StartNetworkTest(app, {.echoTimeoutMs = 1000, .pause = std::chrono::milliseconds(0)});
  }
  // Runs the cycles and waits until the worker waits for the next echo.
  void Cycles(std::vector<EchoResult> results) {
    // Waiting for Served to reach the target with the worker back at its next echo means every
    // queued cycle has been handled.
    const int target = echo.Served() + static_cast<int>(results.size());
    echo.Queue(std::move(results));
    ASSERT_TRUE(Eventually([&] { return echo.Served() == target && echo.Waiting() == 1; }));
  }
  std::vector<std::string> Fields() {
    return {ui.Text(ids::kNetGoodField), ui.Text(ids::kNetFailField), ui.Text(ids::kNetPercentField)};
  }
  // Rows of the curve colour in one column of the graph.
  std::vector<int> CurveRows(int x) {
    const Image g = ui.GetImage(ids::kImageNetGraph);
    std::vector<int> rows;
    // Scans one column top to bottom, so front is the highest curve pixel and back the lowest.
    for (int y = 0; y < g.height; ++y)
      if (g.Pixel(x, y) == graph::kCurveColour) rows.push_back(y);
    return rows;
  }
};

TEST(NetworkTestWorker, FieldsAndCurveFollowTheEchoes) {
  RunningTest t;
  EXPECT_EQ(t.ui.Text(ids::kNetGoodCaption), "Good");
  EXPECT_EQ(t.ui.GadgetImage(ids::kNetGraphView), ids::kImageNetGraph);

  // Bar 0 puts the point on row 240 − 0 = 240, outside the 240-row image.
  t.Cycles({Answer(0)});  // bar 0 lies on row 240: clipped
  EXPECT_FALSE(t.ui.IsEnabled(ids::kConnectButton));
  EXPECT_EQ(t.Fields(), (std::vector<std::string>{"1", "0", "100"}));
  EXPECT_TRUE(t.CurveRows(439).empty());

  // Bar 9 × 8 = 72 gives row 240 − 72 = 168; the segment from the previous point reaches row 239
  // in column 438.
  t.Cycles({Answer(9)});  // from row 240 up to 168
  EXPECT_EQ(t.CurveRows(439).front(), 168);
  EXPECT_EQ(t.CurveRows(438).back(), 239);

  // A missing answer gives bar 239, row 1; 2 of 3 good shows 67.
  t.Cycles({NoAnswer()});  // 2 good, 1 fail; bar 239 is row 1
  EXPECT_EQ(t.Fields(), (std::vector<std::string>{"2", "1", "67"}));
  EXPECT_EQ(t.CurveRows(439).front(), 1);
  EXPECT_EQ(t.CurveRows(437).back(), 239);  // the earlier segment has scrolled left

  // 100 gives bar 160, row 80, and 101 gives bar 24, row 216.
  t.Cycles({Answer(100), Answer(101)});
  const Image g = t.ui.GetImage(ids::kImageNetGraph);
  EXPECT_EQ(g.Pixel(438, 80), graph::kCurveColour);  // from the previous point
  EXPECT_EQ(t.CurveRows(439).back(), 216);
  // Row 239 is a grid row and stays black under the curve.
  EXPECT_EQ(t.ui.GetImage(ids::kImageNetGraph).Pixel(439, 239), kBlack);

  // Repeated failures keep row 1, a flat line; 4 good of 11 is 36.36 → 36.
  t.Cycles({NoAnswer(), NoAnswer(), NoAnswer(), NoAnswer(), NoAnswer(), NoAnswer()});
  EXPECT_EQ(t.CurveRows(439), (std::vector<int>{1}));  // a flat line on row 1
  EXPECT_EQ(t.Fields(), (std::vector<std::string>{"4", "7", "36"}));
  for (const auto& p : t.echo.Payloads()) EXPECT_EQ(p, "Hifidelio bitte antworte mir");
}

TEST(NetworkTestWorker, OneGoodSevenFailShowsTwelve) {
  RunningTest t;
  // One good in eight is 12.5, shown as 12 by rounding half to even.
  t.Cycles({Answer(1), NoAnswer(), NoAnswer(), NoAnswer(), NoAnswer(), NoAnswer(), NoAnswer(), NoAnswer()});
  EXPECT_EQ(t.Fields(), (std::vector<std::string>{"1", "7", "12"}));
}

TEST(NetworkTestWorker, CloseDuringAnOutstandingEchoStopsAtOnce) {
  RunningTest t;
  t.Cycles({Answer(5)});
  ASSERT_EQ(t.echo.Waiting(), 1);  // the next echo is outstanding
  // Only the stop token can end the outstanding echo, yet the worker must be gone by the time
  // Dispatch returns.
  Dispatch(t.app, {EventKind::Close, ids::kNetworkTestWindow});
  EXPECT_FALSE(t.app.state.networkTestThread.Running());
  EXPECT_FALSE(t.ui.IsWindowOpen(ids::kNetworkTestWindow));
  EXPECT_TRUE(t.ui.IsEnabled(ids::kConnectButton));
  EXPECT_EQ(t.LogCount("The networktest is cancled now."), 1u);
  // Nothing is drawn after the stop.
  const Image after = t.ui.GetImage(ids::kImageNetGraph);
  // A result queued after the stop finds no worker, so the graph stays unchanged.
  t.echo.Queue({Answer(5)});
  EXPECT_EQ(t.ui.GetImage(ids::kImageNetGraph).rgba, after.rgba);
}

TEST(NetworkTestWorker, RestartWhileRunningStartsOverWithoutTheClosingMessage) {
  RunningTest t;
  t.Cycles({Answer(5), NoAnswer()});
  // Starting again while running resets counts and graph without the cancel message.
  StartNetworkTest(t.app, {.echoTimeoutMs = 1000, .pause = std::chrono::milliseconds(0)});
  t.Cycles({Answer(5)});
  EXPECT_EQ(t.Fields(), (std::vector<std::string>{"1", "0", "100"}));
  EXPECT_EQ(t.LogCount("The networktest is running now."), 2u);
  EXPECT_EQ(t.LogCount("The networktest is cancled now."), 0u);
  // One new cycle only touches columns 438 and 439, so a curve in column 437 could only come from
  // the old run.
  EXPECT_EQ(t.CurveRows(437).size(), 0u);  // a fresh graph
}

TEST(NetworkTestWindow, GermanCaptionsAndTitle) {
  DiagnosticsHarness h({}, "Deutsch");
  h.app.state.deviceIp.set("127.0.0.1");
  StartNetworkTest(h.app, {.echoTimeoutMs = 1000, .pause = std::chrono::milliseconds(0)});
  EXPECT_EQ(h.ui.Text(ids::kNetGoodCaption), " Gut");
  EXPECT_EQ(h.ui.Text(ids::kNetPercentCaption), "Prozent gut");
  EXPECT_EQ(h.ui.Text(ids::kNetAxis1000ms), "1000ms");
  EXPECT_EQ(h.LogCount("Der Netzwerktest läuft nun."), 1u);
}

// Two answers of 9 ms both land on row 168, so the segment is flat across columns 438 and 439.
TEST(NetworkTestWorker, GraphSurvivesThePngRoundTrip) {
  RunningTest t;
  t.Cycles({Answer(9), Answer(9)});
  const auto png = t.dir / "graph.png";
  ASSERT_TRUE(WritePng(t.ui.GetImage(ids::kImageNetGraph), png));
  auto image = DecodePng(ReadFile(png));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Pixel(10, 100), kYellow);
  EXPECT_EQ(image->Pixel(10, 80), kBlack);
  EXPECT_EQ(image->Pixel(439, 168), graph::kCurveColour);
  EXPECT_EQ(image->Pixel(438, 168), graph::kCurveColour);
}

// Through the program against 127.0.0.1: the dumped graph and the close.
TEST(NetworkTestProgram, DumpedGraphAndOneClosingMessage) {
  TempDir dir;
  // The ini file sets only the address, so the program's messages come in German.
  WriteFile(dir / "Velmora.ini", "[Startwerte]\r\nIP Adresse = 127.0.0.1\r\n");
  const auto png = dir / "graph.png";
  auto run = RunHeadless(dir.path(), "menu 401\nwait-text 36 0 5000\nclose 1\ndump image 37 " + png.string() +
                                         "\nquit\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Records("log: Der Netzwerktest läuft nun.").size(), 1u);
  EXPECT_EQ(run.Records("log: Der Netzwerktest wurde beendet.").size(), 1u);
  auto image = DecodePng(ReadFile(png));
  ASSERT_TRUE(image);
  // Column 10 is far from the curve after so few cycles, so only the background and grid are
  // checked there.
  EXPECT_EQ(image->Pixel(10, 200), kGreen);
  EXPECT_EQ(image->Pixel(10, 160), kBlack);
}

}  // namespace
}  // namespace velmora::test
