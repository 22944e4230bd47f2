/*
 * Shows modal requesters and blocks in a nested FLTK event loop until the user answers. Message,
 * Yes/No and text requesters share one hand-built dialog whose buttons and close box record the
 * outcome in a DialogResult on the stack. Open and save requesters use Fl_File_Chooser.
 */
#include "platform/fltk/requester_dialogs.h"
#include "platform/fltk/display_text.h"
#include "platform/fltk/file_filter.h"
#include "platform/fltk/look.h"

#include <algorithm>
#include <filesystem>

// FLTK after the project headers: its X11 headers define None and Status.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

namespace velmora::fltk {
namespace {

// Written by the button callbacks; done ends the wait loop.
struct DialogResult {
  bool done = false;
  bool accepted = false;
};

void Accept(Fl_Widget* w, void* data) {
  auto* r = static_cast<DialogResult*>(data);
  r->done = r->accepted = true;
  w->window()->hide();
}

void Reject(Fl_Widget* w, void* data) {
  auto* r = static_cast<DialogResult*>(data);
  r->done = true;
  r->accepted = false;
  (w->window() ? w->window() : static_cast<Fl_Window*>(w))->hide();
}

RequesterAnswer RunDialog(const RequesterRequest& request) {
  const bool input = request.kind == RequesterKind::Text;
  const bool twoButtons = request.kind != RequesterKind::Message;
  const std::string text = ForDisplay(request.text);

  fl_font(FL_HELVETICA, kTextSize);
  int tw = 360, th = 0;
  // With tw preset to 360, fl_measure wraps the text at that width and returns the size it needs;
  // the width is then held to 260..560.
  fl_measure(text.c_str(), tw, th, 0);
  tw = std::clamp(tw, 260, 560);
  const int w = tw + 30;
  const int inputH = input ? 30 : 0;
  // The message (at least 20 high), plus the input row, plus 70 for margins and buttons; a 40-high
  // message with input gives 140.
  const int h = std::max(th, 20) + inputH + 70;

  Fl_Double_Window win((Fl::w() - w) / 2, (Fl::h() - h) / 2, w, h);
  win.copy_label(RepairUtf8(request.title).c_str());
  win.set_modal();
  DialogResult result;
  win.callback(Reject, &result);  // close box and Escape

  auto* message = new Fl_Box(15, 10, tw, std::max(th, 20));
  message->copy_label(text.c_str());
  message->labeltype(kLiteralLabel);
  message->labelsize(kTextSize);
  message->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);

  Fl_Input* field = nullptr;
  if (input) {
    field = new Fl_Input(15, 15 + std::max(th, 20), tw, 24);
    field->value(RepairUtf8(request.preset).c_str());
    field->textsize(kTextSize);
  }
  const int by = h - 40;
  const bool yesNo = request.kind == RequesterKind::YesNo;
  const char* yes = request.german ? "Ja" : "Yes";
  const char* no = request.german ? "Nein" : "No";
  // With two buttons, OK sits left of Cancel; when it is alone, it takes Cancel's place at the
  // right edge.
  auto* ok = new Fl_Return_Button(w - (twoButtons ? 190 : 100), by, 85, 28, yesNo ? yes : "OK");
  ok->callback(Accept, &result);
  if (twoButtons) {
    auto* cancel = new Fl_Button(w - 100, by, 85, 28, yesNo ? no : "Cancel");
    cancel->callback(Reject, &result);
  }
  win.end();
  win.show();
  if (field) {
    field->take_focus();
    // Puts the cursor after the preset text.
    field->position(field->size());
  }
  while (!result.done && win.shown()) Fl::wait();

  RequesterAnswer answer;
  // A message box has nothing to decline.
  answer.accepted = request.kind == RequesterKind::Message || result.accepted;
  // win is still alive here, so field can be read; typed text is returned only on acceptance.
  if (field && answer.accepted) answer.text = field->value();
  return answer;
}

RequesterAnswer RunFileChooser(const RequesterRequest& request) {
  const bool save = request.kind == RequesterKind::SaveFile;
  const std::string filter = ChooserFilter(request.pattern);
  const std::string title = RepairUtf8(request.title);
  std::error_code ec;
  // On failure current_path yields an empty path, and the chooser starts at ".".
  std::string start = std::filesystem::current_path(ec).string();
  if (start.empty()) start = ".";
  Fl_File_Chooser chooser(start.c_str(), filter.empty() ? nullptr : filter.c_str(),
                          save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE, title.c_str());
  chooser.preview(0);
  if (!request.preset.empty()) chooser.value(RepairUtf8(request.preset).c_str());
  chooser.show();
  while (chooser.shown()) Fl::wait();
  RequesterAnswer answer;
  // With nothing chosen, count() is 0 and no value is read; an empty name counts as declined.
  const char* chosen = chooser.count() > 0 ? chooser.value() : nullptr;
  if (chosen && *chosen) {
    answer.accepted = true;
    answer.text = chosen;
  }
  return answer;
}

}  // namespace

RequesterAnswer RunRequester(const RequesterRequest& request) {
  switch (request.kind) {
    case RequesterKind::Message:
    case RequesterKind::YesNo:
    case RequesterKind::Text:
      return RunDialog(request);
    case RequesterKind::OpenFile:
    case RequesterKind::SaveFile:
      return RunFileChooser(request);
  }
  return {};
}

}  // namespace velmora::fltk
