// 304: the genre file backed up on the share and shown in window 4.
#include "app/app.h"
#include "app/text_encoding.h"
#include "operations/file_operations.h"
#include "operations/genre_line.h"
#include "operations/operation_support.h"
#include "share/import_share.h"
#include "ui/ids.h"

namespace velmora {
namespace {

// Longer lines are judged on their start; the file is outside input.
constexpr size_t kMaxGenreLine = 4 * 1024 * 1024;

void OpenGenreWindow(App& app) {
  const bool german = app.state.German();
  app.ui.CloseWindow(ids::kGenreWindow);
  app.ui.OpenWindow({ids::kGenreWindow, 635, 5, 540, 500, app.Tr("Auswahl ", "Select "), true});
  GadgetSpec list{ids::kGenreList, GadgetKind::List, 10, 10, 520, german ? 430 : 440};
  list.columns = {{"Genrename", 100}, {app.Tr("Schl\xc3\xbcsselw\xc3\xb6rter", "Keywords"), 399}};
  app.ui.AddGadget(ids::kGenreWindow, list);
  app.ui.AddGadget(ids::kGenreWindow,
                   {ids::kGenreInstall, GadgetKind::Button, 220, 450, 100, 40, app.Tr("Installieren", "Install")});
}

}  // namespace

void ShowGenreList(App& app) {
  OpenGenreWindow(app);
  EnterBusy(app);
  const CommandOptions inlineReports = InlineReports();
  RemoteCommand(app, "mkdir /audio/import/Shoutduck\n", inlineReports);
  RemoteCommand(app, "chmod 777 /audio/import/Shoutduck\n", inlineReports);
  RemoteCommand(app, "cp -a /opt/XMLs/webradiogenres.xml /audio/import/Shoutduck/webradiogenres.bak\n", inlineReports);
  if (auto file = app.share ? app.share->Open(ShoutduckFile(app, "webradiogenres.bak"), OpenMode::Read) : nullptr) {
    ShareLineReader reader(*file, 64 * 1024, kMaxGenreLine);
    std::string line;
    while (!reader.AtEnd()) {
      reader.ReadLine(line);
      if (IsGenreListEnd(line)) break;
      if (auto entry = ParseGenreLine(line))
        app.ui.AddListRow(ids::kGenreList, {Latin1ToUtf8(entry->name), Latin1ToUtf8(entry->keywords)});
    }
    file->Close();
  }
  LeaveBusy(app);
}

}  // namespace velmora
