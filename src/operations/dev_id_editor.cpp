// 303: the key of the web-radio CGI program edited in place, installed, and
// the appliance rebooted.
#include <string>

#include "app/app.h"
#include "app/text_encoding.h"
#include "device/connection.h"
#include "operations/dev_id_key.h"
#include "operations/file_operations.h"
#include "operations/operation_support.h"
#include "share/staging.h"
#include "ui/ids.h"
#include "ui/main_window.h"

namespace velmora {
namespace {

// The whole backup, or nothing when it is missing, unreadable or too large to
// be the CGI program.
std::optional<std::string> ReadBackup(App& app) {
  if (!app.share) return std::nullopt;
  auto file = app.share->Open(ShoutduckFile(app, "shoutduck.bak"), OpenMode::Read);
  if (!file) return std::nullopt;
  const std::int64_t size = file->Size();
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxDevIdFile) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    std::int64_t n = file->Read(bytes.data() + done, bytes.size() - done);
    if (n <= 0) return std::nullopt;
    done += static_cast<size_t>(n);
  }
  return bytes;
}

// The typed key; asks again while it holds anything but letters and digits,
// which the Perl line would not keep literally.
std::string AskKey(App& app, const std::string& current) {
  for (;;) {
    std::string answer = app.ui.AskText("DEV_ID", "\xc3\x84ndern / Change", current);
    if (IsPlainDevIdAnswer(answer)) return answer;
    ShowErrorBox(app, "Der Schl\xc3\xbcssel darf nur Buchstaben und Ziffern enthalten.",
                 "The key may hold letters and digits only.");
  }
}

bool InstallEditedFile(App& app, const std::string& bytes) {
  const auto staged = app.os.ProgramDirectory() / "shoutduck.new";
  const std::string onShare = ShoutduckFile(app, "shoutduck.new");
  if (!WriteWholeFile(app, staged, bytes)) return false;
  app.share->Move(staged.string(), onShare);
  // An earlier shoutduck.new left there must never be installed instead.
  return ShareHoldsBytes(app, onShare, bytes);
}

}  // namespace

void EditDevId(App& app) {
  EnterBusy(app);
  const CommandOptions inlineReports = InlineReports();
  RemoteCommand(app, "mkdir /audio/import/Shoutduck\n", inlineReports);
  RemoteCommand(app, "chmod 777 /audio/import/Shoutduck\n", inlineReports);
  RemoteCommand(app, "cp -a /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi /audio/import/Shoutduck/shoutduck.bak\n",
                inlineReports);

  std::optional<std::string> file = ReadBackup(app);
  if (!file) {
    ShowErrorBox(app, "Konnte die Datei shoutduck.cgi nicht lesen", "Could not read the file shoutduck.cgi");
    LeaveBusy(app);
    return;
  }
  std::optional<size_t> marker = FindDevIdMarker(*file);
  if (!marker) {
    ShowErrorBox(app, "In der Datei shoutduck.cgi steht kein DEV_ID", "The file shoutduck.cgi holds no DEV_ID");
    LeaveBusy(app);
    return;
  }
  WriteDevIdKey(*file, *marker, NewDevIdKey(AskKey(app, Latin1ToUtf8(CurrentDevIdKey(*file, *marker)))));
  if (!InstallEditedFile(app, *file)) {
    app.ShowError(7);
    LeaveBusy(app);
    return;
  }
  RemoteCommand(app, "chmod 755 /audio/import/Shoutduck/shoutduck.new\n", inlineReports);
  RemoteCommand(app, "chown root:root /audio/import/Shoutduck/shoutduck.new\n", inlineReports);
  RemoteCommand(app, "cp -a /audio/import/Shoutduck/shoutduck.new /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi\n",
                inlineReports);
  RemoteCommand(app, "reboot\n");
  CloseConnection(app);
  app.ShowStatus(28);
  app.ShowStatus(27);
  app.ShowStatus(29);
  app.state.session.lost = false;
  ShowConnectImage(app, false);
  app.state.sessionState = SessionState::Off;
  RefreshMenuState(app);
  app.ui.SetEnabled(ids::kConnectButton, true);
}

}  // namespace velmora
