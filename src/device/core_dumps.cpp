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

// The appliance runs the share's file as root: only run it when the share
// holds exactly our script, never a stale or foreign file of that name.
bool ShareHoldsPayload(App& app, std::string_view name) {
  const Payload* payload = FindPayload(name);
  if (!payload || !app.share) return false;
  const std::string path = SharePath(app.state.deviceIp.get(), std::string(name));
  if (app.share->Size(path) != static_cast<std::int64_t>(payload->bytes.size())) return false;
  auto file = app.share->Open(path, OpenMode::Read);
  if (!file) return false;
  std::string bytes(payload->bytes.size(), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    std::int64_t n = file->Read(bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return bytes == payload->bytes;
}

}  // namespace

void RunCoreDumpScript(App& app, std::string_view script) {
  const std::string name(script);
  EnterBusy(app);
  app.ShowStatus(73);
  bool ready = StageAndMove(app, name) && ShareHoldsPayload(app, name);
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
  for (const auto& entry : kEntries)
    if (entry.menuId == menuId) return RunCoreDumpScript(app, entry.script);
}

}  // namespace velmora
