#include "app/output_log.h"

#include "app/app.h"
#include "app/message_catalog.h"
#include "ui/ids.h"

namespace velmora {

void OutputLog::Append(std::string_view line) {
  {
    // One lock for the line and its transcript record keeps both in order.
    std::lock_guard lock(mutex_);
    if (!app_.ui.HasGadget(ids::kOutputLog)) return;
    std::string text;
    if (lines_ > 0) text = "\n";
    text.append(line);
    if (lines_ == 0 && line.empty()) {
      // An empty first line still counts as a line.
    } else {
      app_.ui.AppendText(ids::kOutputLog, text);
    }
    ++lines_;
    if (app_.transcript) app_.transcript->Record("log: " + std::string(line));
  }
  if (app_.ui.OnMainThread()) app_.ui.DropPendingEvents();
  app_.ui.ScrollToEnd(ids::kOutputLog);
}

std::string OutputLog::Text() const { return app_.ui.Text(ids::kOutputLog); }

void OutputLog::ShowStatus(int code) {
  const StatusMessage* m = FindStatus(code);
  if (!m) return;
  Append(app_.state.German() ? m->german : m->english);
}

void OutputLog::ShowError(int code) {
  const ErrorMessage* m = FindError(code);
  if (!m) return;
  if (app_.state.German())
    app_.ui.MessageBox(m->germanTitle, m->germanText);
  else
    app_.ui.MessageBox(m->englishTitle, m->englishText);
}

}  // namespace velmora
