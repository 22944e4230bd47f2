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

bool ShareHoldsBytes(App& app, const std::string& path, std::string_view bytes) {
  if (!app.share || app.share->Size(path) != static_cast<std::int64_t>(bytes.size())) return false;
  auto file = app.share->Open(path, OpenMode::Read);
  if (!file) return false;
  std::string block(64 * 1024, '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    std::int64_t n = file->Read(block.data(), std::min(block.size(), bytes.size() - done));
    if (n <= 0) return false;
    if (bytes.compare(done, static_cast<size_t>(n), block.data(), static_cast<size_t>(n)) != 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ShareHoldsPayload(App& app, std::string_view name) {
  const Payload* payload = FindPayload(name);
  return payload && ShareHoldsBytes(app, ShareFile(app, name), payload->bytes);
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
