// 311 and 312: the job database listed song by song, and deleted.
#include "app/app.h"
#include "operations/file_operations.h"
#include "operations/job_records.h"
#include "operations/operation_support.h"
#include "ui/ids.h"
#include "ui/output_window.h"

namespace velmora {

void AnalyseJobDatabase(App& app) {
  OpenOutputWindow(app);
  EnterBusy(app);
  app.ShowStatus(46);
  RemoteCommand(app, "cp /data/db/job.db /audio/import/job.db\n");
  app.ShowStatus(49);
  app.ui.SetTextColour(ids::kOutputText, {255, 0, 0});
  LetWindowsCatchUp(app);

  long long songs = 0;
  OutputLines lines(app);
  auto file = app.share ? app.share->Open(ShareFile(app, "Job.db"), OpenMode::Read) : nullptr;
  if (!file) {
    app.ShowError(6);
  } else {
    songs = AnalyseJobRecords(*file, [&](std::string_view song) { lines.Add(song); });
    file->Close();
  }
  lines.Add(app.Tr("Anzahl der Songs im Job = ", "Number of songs in the Job.db = ") + std::to_string(songs));
  lines.Add(app.Tr("Analyse ist beendet.", "Analyzing has finished."));
  lines.Add(app.Tr("Bitte warten ich l\xf6sche die Kopie", "Deleting the copy of the Job.db"));
  lines.Flush();
  app.ui.ScrollToEnd(ids::kOutputText);
  LetWindowsCatchUp(app);
  app.ui.SetTextColour(ids::kOutputText, {0, 0, 0});
  app.ShowStatus(47);
  app.ShowStatus(48);
  RemoteCommand(app, "rm /audio/import/job.db\n");
  LeaveBusy(app);
}

void DeleteJobDatabase(App& app) {
  EnterBusy(app);
  bool yes = app.state.German()
                 ? app.ui.AskYesNo("Fehler",
                                   "Alle anstehenden Jobs gehen dadurch verloren, soll die Job.db wirklich gel\xc3\xb6scht "
                                   "werden?")
                 : app.ui.AskYesNo("Error", "All active Jobs will be lost, are you shure to delete the Job.db file?");
  if (yes) {
    app.ShowStatus(50);
    RemoteCommand(app, "/etc/init.d/fidelio stop\n");
    app.ShowStatus(24);
    app.ShowStatus(48);
    RemoteCommand(app, "rm /data/db/job*.*\n");
    app.ShowStatus(51);
    RemoteCommand(app, "/etc/init.d/fidelio start\n");
    app.ShowStatus(26);
  }
  LeaveBusy(app);
}

}  // namespace velmora
