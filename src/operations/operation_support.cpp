#include "operations/operation_support.h"

#include <algorithm>

#include "app/app.h"
#include "app/text_encoding.h"
#include "share/import_share.h"
#include "share/payloads.h"
#include "ui/ids.h"

namespace velmora {

void LetWindowsCatchUp(App& app) {
  if (app.ui.OnMainThread()) app.ui.DropPendingEvents();
}

void ShowErrorBox(App& app, std::string_view german, std::string_view english) {
  app.ui.MessageBox(app.Tr("Fehler", "Error"), app.Tr(german, english));
}

CommandOptions InlineReports() {
  CommandOptions o;
  o.connectionReport = ReportStyle::Inline;
  o.bufferReport = ReportStyle::Inline;
  return o;
}

std::string ShareFile(App& app, std::string_view name) {
  return SharePath(app.state.deviceIp.get(), std::string(name));
}

std::string ShoutduckFile(App& app, std::string_view name) {
  return ShoutduckPath(app.state.deviceIp.get(), std::string(name));
}

std::string PcPath(std::string_view chosen) {
  std::string path(chosen);
  if (path.starts_with("\\")) return "./" + path;
  return path;
}

void OutputLines::Add(std::string_view latin1) {
  if (!first_) pending_ += '\n';
  // Most lines are plain ASCII, which is UTF-8 already.
  if (std::all_of(latin1.begin(), latin1.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    pending_.append(latin1);
  else
    pending_ += Latin1ToUtf8(latin1);
  first_ = false;
  if (++added_ % 64 == 0 && throttle_.Due()) {
    Flush();
    app_.ui.ScrollToEnd(ids::kOutputText);
    LetWindowsCatchUp(app_);
  }
}

void OutputLines::Flush() {
  if (pending_.empty()) return;
  app_.ui.AppendText(ids::kOutputText, pending_);
  pending_.clear();
}

}  // namespace velmora
