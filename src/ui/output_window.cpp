/*
 * Closes any open output window, reopens it with one read-only text area, and records that area as
 * the state's output view.
 */
#include "ui/output_window.h"

#include "app/app.h"
#include "ui/ids.h"

namespace velmora {

void OpenOutputWindow(App& app) {
  app.ui.CloseWindow(ids::kOutputWindow);
  app.ui.OpenWindow({ids::kOutputWindow, 635, 5, 540, 500, app.Tr("Ausgabe ", "Output "), true});
  app.ui.AddGadget(ids::kOutputWindow, {ids::kOutputText, GadgetKind::TextArea, 10, 10, 520, 480, "", kReadOnly});
  app.state.outputView = ids::kOutputText;
}

}  // namespace velmora
