/*
 * Runs a core dump script on the appliance. The script is staged and moved onto the share, checked
 * there, run with its output captured and then removed, all between EnterBusy and LeaveBusy.
 * RunCoreDumpEntry maps a menu id to its script through a two-entry table.
 */
#include "device/core_dumps.h"

#include <array>
#include <string>

#include "app/app.h"
#include "device/remote_command.h"
#include "share/import_share.h"
#include "share/payloads.h"
#include "share/staging.h"
#include "ui/output_window.h"

namespace velmora {
namespace {

struct CoreDumpEntry {
  int menuId;
  std::string_view script;
};

constexpr std::array kEntries = {
    CoreDumpEntry{341, "core.sh"},      // lists the core files of 16 folders
    CoreDumpEntry{344, "corekill.sh"},  // lists and deletes them
};

}  // namespace

void RunCoreDumpScript(App& app, std::string_view script) {
  const std::string name(script);
  EnterBusy(app);
  app.ShowStatus(73);
  bool ready = StageAndMove(app, name) && ShareHoldsPayload(app, name);
  // When staging fails, the output window still opens and the removal command still runs; only the
  // script itself is skipped.
  if (!ready) app.ShowError(7);

  OpenOutputWindow(app);
  app.ShowStatus(74);
  if (ready) {
    CommandOptions captured;
    captured.captureOutput = true;
    RemoteCommand(app, "bash /audio/import/" + name + "\n", captured);
  }
  app.ShowStatus(75);
  app.ShowStatus(76);
  RemoteCommand(app, "rm /audio/import/" + name + "\n");
  app.ShowStatus(77);
  LeaveBusy(app);
}

void RunCoreDumpEntry(App& app, int menuId) {
  // An id that is not in the table does nothing at all, not even the busy bracket.
  for (const auto& entry : kEntries)
    if (entry.menuId == menuId) return RunCoreDumpScript(app, entry.script);
}

}  // namespace velmora
