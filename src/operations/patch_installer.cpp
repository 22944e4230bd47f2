// 301: the web-radio installer: three payloads to the share, the script run
// with its output into Result.txt, and that file shown.
#include <array>
#include <string>

#include "app/app.h"
#include "operations/file_operations.h"
#include "operations/operation_support.h"
#include "share/import_share.h"
#include "share/staging.h"
#include "ui/ids.h"
#include "ui/output_window.h"

namespace velmora {
namespace {

struct Deployed {
  std::string_view name;
  std::string_view germanAnnouncement;
  std::string_view englishAnnouncement;
  std::string_view englishStagingError;
};

constexpr std::array kDeployed = {
    Deployed{"gzip", "Die Datei gzip wird in den Importordner kopiert!",
             "The gzip file will be copied into the importfolder!", "Could not Creat the file"},
    Deployed{"patch.sh", "Die Datei patch.sh wird in den Importordner kopiert!",
             "The patch.sh file will be copied into the importfolder!", "Could not Creat the file"},
    Deployed{"patch.tgz", "Die Datei patch.tgz wird in den Importordner kopiert!",
             "The patch.tgz file will be copied into the importfolder!", "Could not create the file"},
};

// The script's output goes to a file, so the prompt may stay away for long.
constexpr int kInstallSilenceMs = 30 * 60 * 1000;
// Result.txt is the appliance's output: lines are bounded.
constexpr size_t kMaxResultLine = 64 * 1024;

void ShowResult(App& app) {
  OpenOutputWindow(app);
  auto file = app.share ? app.share->Open(ShareFile(app, "Result.txt"), OpenMode::Read) : nullptr;
  if (!file) {
    ShowErrorBox(app, "Konnte die Datei nicht lesen", "Could not read the file");
    app.ui.MessageBox("Fehler", "Die Daten konnten nicht ermittelt werden");
    return;
  }
  ShareLineReader reader(*file, 64 * 1024, kMaxResultLine);
  OutputLines lines(app);
  while (!reader.AtEnd()) lines.Add(reader.ReadLineView());
  lines.Flush();
  app.ui.ScrollToEnd(ids::kOutputText);
  file->Close();
}

}  // namespace

void InstallWebRadioPatch(App& app) {
  EnterBusy(app);
  for (const Deployed& d : kDeployed) {
    app.log.Append(app.Tr(d.germanAnnouncement, d.englishAnnouncement));
    if (!StageAndCopy(app, d.name))
      app.ui.MessageBox(app.Tr("Fehler", "Error"), app.Tr("Konnte die Datei nicht erstellen", d.englishStagingError));
  }
  app.log.Append(app.Tr("Die Datei patch,sh wird nun gestartet", "The file patch.sh will be started now"));
  CommandOptions inlineReports = InlineReports();
  RemoteCommand(app, "chmod 755 /audio/import/patch.sh\n", inlineReports);
  // A Result.txt of an earlier run must not pass for this one's.
  if (app.share) app.share->Delete(ShareFile(app, "Result.txt"));
  // The appliance runs the share's patch.sh as root: only ours.
  if (ShareHoldsPayload(app, "patch.sh")) {
    inlineReports.silenceBoundMs = kInstallSilenceMs;
    RemoteCommand(app, "bash /audio/import/patch.sh > /audio/import/Result.txt\n", inlineReports);
  }
  app.log.Append(app.Tr("Die Datei patch.sh ist nun beendet", "The file patch.sh has finished now"));
  if (app.share) {
    for (const Deployed& d : kDeployed) app.share->Delete((app.os.ProgramDirectory() / std::string(d.name)).string());
    app.share->Delete(ShareFile(app, "patch.sh"));
  }
  ShowResult(app);
  LeaveBusy(app);
}

}  // namespace velmora
