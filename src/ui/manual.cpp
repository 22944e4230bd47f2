/*
 * Shows the manual, using an existing Help.pdf in the program directory as it is, or writing it
 * from the payload first.
 */
#include "ui/manual.h"

#include "app/app.h"
#include "share/payloads.h"
#include "share/staging.h"

namespace velmora {

void OpenManual(App& app) {
  if (!app.share) return;
  const Payload* manual = FindPayload("Help.pdf");
  const auto path = app.os.ProgramDirectory() / "Help.pdf";
  if (auto existing = app.share->Open(path.string(), OpenMode::Read)) {
    existing->Close();
  } else if (!manual || !WriteWholeFile(app, path, manual->bytes)) {
    return;
  }
  app.os.Open(path.string());
}

}  // namespace velmora
