/*
 * Builds the about window's content and answers clicks on its two links. AboutText joins fixed
 * lines, the window title first, into one CR LF text. OpenAboutWindow opens window 49, fills the
 * logo image slot and adds the logo, both links and that text. The link handlers pass their
 * address to the system opener.
 */
#include "ui/about_window.h"

#include "app/app.h"
#include "build_config.h"
#include "payload_manifest.h"
#include "ui/ids.h"
#include "ui/payload_images.h"

namespace velmora {
namespace {

// One colour shared by the contact link and the web link.
constexpr Rgb kLinkColour{12, 89, 216};

}  // namespace

std::string AboutText(const std::string& windowTitle) {
  const std::string lines[] = {
      windowTitle,
      " ",
      std::string("Erstellt von ") + build::kAuthorName,
      "zur leichteren Bedienung",
      "und Konfiguration des Hifidelio",
      " ",
      "Wenn ihnen das Programm gefällt können sie mir eine Spende zukommen lassen.",
      "If you like the program, you can send me a donation.",
      "Spenden / Donate",
      build::kDonationLine,
      "Danke / Thank you",
  };
  std::string text;
  // Every line, the last one included, ends in CR LF; the " " entries make the blank lines.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

void OpenAboutWindow(App& app) {
  Toolkit& ui = app.ui;
  ui.OpenWindow({ids::kAboutWindow, 367, 57, 250, 350, "Information", false});
  // The logo slot is filled before the image view that shows it is added.
  LoadPayloadImage(ui, ids::kImageLogo);
  // Logo and links are centred in the 250-wide window: 75+100+75, 82+86+82 and 87+76+87.
  ui.AddGadget(ids::kAboutWindow, {.id = ids::kAboutLogo, .kind = GadgetKind::ImageView, .x = 75, .y = 25, .w = 100,
                                   .h = 100, .flags = kSunken, .imageId = ids::kImageLogo});
  ui.AddGadget(ids::kAboutWindow, {.id = ids::kContactLink, .kind = GadgetKind::Link, .x = 82, .y = 300, .w = 86,
                                   .h = 20, .text = build::kAuthorMail, .textColour = kLinkColour});
  ui.AddGadget(ids::kAboutWindow, {.id = ids::kWebLink, .kind = GadgetKind::Link, .x = 87, .y = 320, .w = 76,
                                   .h = 20, .text = build::kAuthorWeb, .textColour = kLinkColour});
  // The text fills y 125..300, between the logo's bottom edge and the first link.
  ui.AddGadget(ids::kAboutWindow, {.id = ids::kAboutText, .kind = GadgetKind::Text, .x = 25, .y = 125, .w = 200,
                                   .h = 175, .text = AboutText(app.state.windowTitle), .flags = kCentred});
  // A build whose PowerPC programs are stand-ins says so above the logo.
  if (build::kPayloadStandIns > 0) {
    ui.AddGadget(ids::kAboutWindow,
                 {.id = ids::kAboutStandInNote, .kind = GadgetKind::Text, .x = 5, .y = 4, .w = 240, .h = 18,
                  .text = std::to_string(build::kPayloadStandIns) + " stand-in PowerPC programs",
                  .flags = kCentred, .textColour = Rgb{192, 57, 43}});
  }
}

void OpenContactLink(App& app) { app.os.Open(std::string("mailto:") + build::kAuthorMail); }

void OpenWebLink(App& app) { app.os.Open(build::kAuthorWeb); }

}  // namespace velmora
