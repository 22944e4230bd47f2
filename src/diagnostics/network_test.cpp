/*
 * Builds the network test window and runs the test loop on a worker. Each pass scrolls the graph
 * one pixel, pings the device and counts good and failed echoes. It then draws a segment for the
 * new round trip, updates the three fields and pauses. The graph image carries the history between
 * passes, and the scratch image gets a copy of the current picture each pass. StartNetworkTest
 * stops an earlier worker before replacing the window and images, and CloseNetworkTest stops it
 * before closing the window.
 */
#include "diagnostics/network_test.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "device/device_address.h"
#include "diagnostics/graph_raster.h"
#include "diagnostics/stoppable_pause.h"
#include "ui/ids.h"

namespace velmora {
namespace {

void OpenTestWindow(App& app) {
  auto& ui = app.ui;
  ui.OpenWindow({ids::kNetworkTestWindow, 635, 5, 540, 310, app.Tr("Netzwerktest", "Networktest ")});
  auto caption = [&](int id, int x, int w, std::string text) {
    ui.AddGadget(ids::kNetworkTestWindow,
                 {.id = id, .kind = GadgetKind::Text, .x = x, .y = 10, .w = w, .h = 20, .text = std::move(text),
                  .flags = kCentred});
  };
  auto field = [&](int id, int x, int w) {
    ui.AddGadget(ids::kNetworkTestWindow, {.id = id, .kind = GadgetKind::TextField, .x = x, .y = 35, .w = w,
                                           .h = 20, .flags = kReadOnly | kCentred});
  };
  caption(ids::kNetGoodCaption, 50, 150, app.Tr(" Gut", "Good"));
  field(ids::kNetGoodField, 50, 150);
  caption(ids::kNetPercentCaption, 205, 130, app.Tr("Prozent gut", "Percent good"));
  field(ids::kNetPercentField, 205, 130);
  caption(ids::kNetFailCaption, 340, 150, app.Tr("Fehler", "Fail"));
  field(ids::kNetFailField, 340, 150);
}

void AddGraphGadgets(App& app) {
  auto axis = [&](int id, int y, const char* text) {
    app.ui.AddGadget(ids::kNetworkTestWindow, {.id = id, .kind = GadgetKind::Text, .x = 5, .y = y, .w = 40,
                                               .h = 20, .text = text, .flags = kRightAligned});
  };
  axis(ids::kNetAxis1000ms, 50, "1000ms");
  axis(ids::kNetAxis100ms, 130, "100ms");
  axis(ids::kNetAxis10ms, 210, "10ms");
  app.ui.AddGadget(ids::kNetworkTestWindow, {.id = ids::kNetGraphView, .kind = GadgetKind::ImageView, .x = 50,
                                             .y = 60, .w = 480, .h = 240, .imageId = ids::kImageNetGraph});
}

// Without permission for ICMP every echo fails; say once how to allow it.
void ReportUnavailableEcho(App& app) {
  // Without an echo object there is no notice to take.
  if (auto notice = app.echo ? app.echo->TakeUnavailableNotice(app.state.German()) : ""; !notice.empty())
    app.log.Append(notice);
}

std::string WholeNumber(double value) { return std::to_string(graph::RoundHalfEven(value)); }

void RunNetworkTest(App& app, NetworkTestTiming timing, std::stop_token stop) {
  if (stop.stop_requested()) return;
  // The connect button stays disabled for the whole test; CloseNetworkTest enables it again.
  app.ui.SetEnabled(ids::kConnectButton, false);
  double good = 0, fail = 0, percent = 0;
  int bar = 0, previousBar = 0;
  const std::uint32_t address = ParseDeviceAddress(app.state.deviceIp.get());
  Image next;
  while (!stop.stop_requested()) {
    const Image current = app.ui.GetImage(ids::kImageNetGraph);
    // With an empty image, nothing is pinged or drawn, but the fields are still set and the loop
    // still pauses.
    if (!current.empty()) {
      app.ui.SetImage(ids::kImageNetGraphScratch, current);
      graph::ScrollLeft(current, next);
      const EchoResult echo =
          app.echo ? app.echo->Echo(address, kNetworkTestPayload, timing.echoTimeoutMs, stop) : EchoResult{};
      if (stop.stop_requested()) return;  // the result of an abandoned wait is discarded
      // An unanswered echo counts as 1000 ms, which BarHeight maps to 239.
      std::int32_t t = 1000;
      if (echo.answered) {
        // The round trip is clamped to the int32 range. A time above 1000 ms, such as 1500, keeps
        // the previous height.
        t = static_cast<std::int32_t>(std::min<std::uint32_t>(echo.roundTripMs, 0x7fffffff));
        good += 1;
      } else {
        fail += 1;
        ReportUnavailableEcho(app);
      }
      percent = PercentGood(good, fail);
      bar = graph::BarHeight(t, bar);
      // Joins column 438 at the previous height to column 439 at the new one, with y counted from
      // the bottom. A bar of 239 gives y 1, and the first previous bar of 0 gives y 240, which
      // lies outside and is dropped.
      graph::DrawLine(next, graph::kWidth - 2, graph::kHeight - previousBar, graph::kWidth - 1,
                      graph::kHeight - bar, graph::kCurveColour);
      previousBar = bar;
      app.ui.SetImage(ids::kImageNetGraph, next);
    }
    app.ui.SetGadgetImage(ids::kNetGraphView, ids::kImageNetGraph);
    app.ui.SetText(ids::kNetGoodField, WholeNumber(good));
    app.ui.SetText(ids::kNetFailField, WholeNumber(fail));
    app.ui.SetText(ids::kNetPercentField, WholeNumber(percent));
    // A stop during the pause ends the worker without another pass.
    if (!StoppablePause(stop, timing.pause)) return;
  }
}

}  // namespace

// For example, 3 good and 1 fail give 3 / (4 / 100) = 75.
double PercentGood(double good, double fail) { return good / ((good + fail) / 100); }

void StartNetworkTest(App& app, NetworkTestTiming timing) {
  app.ShowStatus(34);
  // A running test is replaced without its closing message.
  app.state.networkTestThread.Stop();
  if (app.ui.IsWindowOpen(ids::kNetworkTestWindow)) app.ui.CloseWindow(ids::kNetworkTestWindow);
  OpenTestWindow(app);
  app.ui.SetImage(ids::kImageNetGraph, graph::InitialGraph());
  app.ui.SetImage(ids::kImageNetGraphScratch, Image(graph::kWidth, graph::kHeight));
  AddGraphGadgets(app);
  app.state.networkTestThread =
      Worker::Start([&app, timing](std::stop_token stop) { RunNetworkTest(app, timing, stop); });
}

void CloseNetworkTest(App& app) {
  app.state.networkTestThread.Stop();
  app.ui.CloseWindow(ids::kNetworkTestWindow);
  // Closing stops the worker first, then shows status 35.
  app.ShowStatus(35);
  app.ui.SetEnabled(ids::kConnectButton, true);
}

}  // namespace velmora
