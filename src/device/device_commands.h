// The catalogue of simple device functions: server software, power state,
// debug log, system queries and two small patches.
#pragma once

#include <span>

namespace velmora {

struct App;

enum class StepKind {
  Status,         // status message `code`
  Run,            // RemoteCommand(line)
  RunCaptured,    // ... with its output in the output window
  RunLimited,     // ... with 500 ms counted from the entry's start
  OpenOutput,     // the output window, afresh and empty
  CloseSession,   // CloseConnection
  RestartServer,  // status 027, "/etc/init.d/fidelio restart", status 026
};

struct CommandStep {
  StepKind kind;
  int code = 0;
  const char* line = nullptr;
};

enum class Ending { LeaveBusy, EndSession };

struct CatalogueEntry {
  int menuId;
  std::span<const CommandStep> steps;  // all run inside the busy bracket
  Ending ending;
  bool outputBeforeBracket = false;    // opens the output window first
};

std::span<const CatalogueEntry> DeviceCatalogue();
// nullptr for an id the catalogue does not have.
const CatalogueEntry* FindCatalogueEntry(int menuId);

// Runs the entry on the calling thread (the dispatcher chooses the thread).
void RunCatalogueEntry(App& app, int menuId);
template <int kMenuId>
void RunCatalogueEntryFor(App& app) {
  RunCatalogueEntry(app, kMenuId);
}

// Menu 215 on the main thread: clears the stop request, opens the output
// window and starts the live worker into workerThread.
void StartLiveMode(App& app);

}  // namespace velmora
