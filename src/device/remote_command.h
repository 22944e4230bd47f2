// One shell line into the logged-in session, then wait for the prompt; and
// the busy bracket that gives one device function the session at a time.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace velmora {

struct App;

enum class ReportStyle { Catalogue, Inline };
enum class CommandResult { Completed, NoConnection, TimeLimit, Stopped };

// A command with neither time limit nor stop watch still gives up when the
// appliance has been silent this long; the session is then closed.
inline constexpr int kSilenceBoundMs = 120000;

struct CommandOptions {
  std::optional<std::string> completionText;  // default: the prompt marker
  std::optional<int> timeLimitMs;             // counted from `start`
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool captureOutput = false;  // add every chunk to the output window
  bool watchStop = false;      // end when stopRequest is set
  ReportStyle connectionReport = ReportStyle::Catalogue;
  ReportStyle bufferReport = ReportStyle::Catalogue;
  int silenceBoundMs = kSilenceBoundMs;
  std::stop_token stop;  // the worker's own stop (program exit)
};

CommandResult RemoteCommand(App& app, std::string_view line, const CommandOptions& options = {});

void EnterBusy(App& app);
// Back to On, unless the connection was lost inside the bracket: then the
// state stays Off (the disconnect has been shown already).
void LeaveBusy(App& app);

}  // namespace velmora
