/*
 * Builds the main window from a fixed gadget table, installs both menu bars, and keeps the menus
 * and the information panel in step with the stored state. CreateMainWindow must run first,
 * because the other functions address gadgets and menu items that it creates. RefreshMenuState
 * switches items by session state. RefreshInfoPanel relabels the panel for the language and fills
 * in the addresses, user and password. Stored address text passes through AddressFieldText, which
 * reads each part with ReadPart and clamps it to 0..255.
 */
#include "ui/main_window.h"

#include <array>

#include "app/app.h"
#include "ui/ids.h"
#include "ui/menus.h"

namespace velmora {
namespace {

using K = GadgetKind;

// Gadgets of window 0 in creation order (also the focus order).
const std::array kMainGadgets = {
    GadgetSpec{ids::kConnectButton, K::ImageButton, 220, 60, 170, 120, "", kNoFlags, {}, ids::kImageDisconnected},
    GadgetSpec{7, K::Text, 10, 10, 200, 15, "ComputerInfo"},
    GadgetSpec{8, K::Frame, 10, 25, 200, 200, "", kSunken},
    GadgetSpec{ids::kPcAddress1, K::Ipv4Field, 20, 35, 180, 20, "0.0.0.0", kReadOnly},
    GadgetSpec{ids::kPcAddress2, K::Ipv4Field, 20, 65, 180, 20, "0.0.0.0", kReadOnly},
    GadgetSpec{ids::kOsName, K::Text, 20, 95, 180, 20, "", kCentred},
    GadgetSpec{12, K::Text, 400, 10, 200, 15, "HifidelioInfo"},
    GadgetSpec{13, K::Frame, 400, 25, 200, 200, "", kSunken},
    GadgetSpec{ids::kDeviceAddress, K::Ipv4Field, 410, 35, 180, 20, "0.0.0.0"},
    GadgetSpec{ids::kSerialLabel, K::Text, 410, 65, 90, 20, "", kRightAligned},
    GadgetSpec{ids::kSerialField, K::TextField, 510, 63, 80, 20, "", kReadOnly | kCentred},
    GadgetSpec{ids::kVersionLabel, K::Text, 410, 90, 90, 20, "Softwareversion", kRightAligned},
    GadgetSpec{ids::kVersionField, K::TextField, 510, 88, 80, 20, "", kReadOnly | kCentred},
    GadgetSpec{ids::kLanMacLabel, K::Text, 410, 115, 70, 20, "LAN MAC", kRightAligned},
    GadgetSpec{ids::kLanMacField, K::TextField, 490, 113, 100, 20, "", kReadOnly | kCentred},
    GadgetSpec{ids::kWlanMacLabel, K::Text, 410, 140, 70, 20, "WLAN MAC", kRightAligned},
    GadgetSpec{ids::kWlanMacField, K::TextField, 490, 138, 100, 20, "", kReadOnly | kCentred},
    GadgetSpec{ids::kUserLabel, K::Text, 410, 165, 90, 20, "", kRightAligned},
    GadgetSpec{ids::kUserField, K::TextField, 510, 162, 80, 20, "", kCentred},
    GadgetSpec{ids::kPasswordLabel, K::Text, 410, 190, 90, 20, "", kRightAligned},
    GadgetSpec{ids::kPasswordField, K::TextField, 510, 188, 80, 20, "", kCentred | kMasked},
    GadgetSpec{ids::kProgressBar, K::ProgressBar, 10, 227, 590, 20, "", kHidden},
    GadgetSpec{ids::kOutputLog, K::TextArea, 10, 250, 590, 220, "", kReadOnly},
};

// The six texts that change with the language; the version, LAN MAC and WLAN MAC texts are the
// same in both.
struct Labels {
  const char* serial;
  const char* version;
  const char* lanMac;
  const char* wlanMac;
  const char* user;
  const char* password;
};
constexpr Labels kGermanLabels{"Seriennummer", "Softwareversion", "LAN MAC", "WLAN MAC", "Benutzer", "Passwort"};
constexpr Labels kEnglishLabels{"Serialnumber", "Softwareversion", "LAN MAC", "WLAN MAC", "User", "Password"};

// Reads a number as the address rules do: blanks and tabs, an optional sign,
// then digits up to the first other character; none gives 0.
long ReadPart(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long v = 0;
  // Each step is capped at 1,000,000, so a long run of digits cannot overflow long; " -12x" gives
  // -12 and "abc" gives 0.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), 1000000L);
  return negative ? -v : v;
}

}  // namespace

std::string AddressFieldText(std::string_view deviceIp) {
  std::string out;
  std::string_view rest = deviceIp;
  for (int part = 0; part < 4; ++part) {
    size_t dot = rest.find('.');
    std::string_view field = rest.substr(0, dot);
    // Once no dot is left, rest becomes empty, so every later part reads as 0.
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    // The field holds 0..255 per box.
    long v = std::clamp(ReadPart(field), 0L, 255L);
    if (part) out += '.';
    out += std::to_string(v);
  }
  return out;
}

void CreateMainWindow(App& app) {
  Toolkit& ui = app.ui;
  ui.OpenWindow({ids::kMainWindow, 5, 5, 610, 500, app.state.windowTitle, true});
  for (const auto& g : kMainGadgets) ui.AddGadget(ids::kMainWindow, g);
  ui.SetMenus(GermanMenu(), EnglishMenu());
  // Item numbers are sparse, so each one is tested before it is disabled; 191..193 lie below 200
  // and stay enabled until RefreshMenuState runs.
  for (int item = 200; item <= 500; ++item)
    if (ui.HasMenuItem(item)) ui.SetMenuItemEnabled(item, false);
  const std::string language = app.state.language.get();
  // Any other stored language, the empty one included, attaches the English bar.
  if (language == "Deutsch")
    ui.AttachMenu(ids::kGermanMenu);
  else
    ui.AttachMenu(ids::kEnglishMenu);
}

void RefreshMenuState(App& app) {
  const bool on = app.state.sessionState == SessionState::On;
  for (int item = 190; item <= 500; ++item)
    if (app.ui.HasMenuItem(item)) app.ui.SetMenuItemEnabled(item, on);
  // These two are set after the loop and so override it; 101..104 and 501..504 lie outside
  // 190..500 and are never changed here.
  app.ui.SetMenuItemEnabled(401, !on);
  app.ui.SetMenuItemEnabled(402, !on);
}

void RefreshInfoPanel(App& app) {
  Toolkit& ui = app.ui;
  const bool german = app.state.German();
  ui.AttachMenu(german ? ids::kGermanMenu : ids::kEnglishMenu);
  const Labels& l = german ? kGermanLabels : kEnglishLabels;
  ui.SetText(ids::kSerialLabel, l.serial);
  ui.SetText(ids::kVersionLabel, l.version);
  ui.SetText(ids::kLanMacLabel, l.lanMac);
  ui.SetText(ids::kWlanMacLabel, l.wlanMac);
  ui.SetText(ids::kUserLabel, l.user);
  ui.SetText(ids::kPasswordLabel, l.password);

  // Only the first two local addresses are shown; a missing one shows 0.0.0.0.
  auto addresses = app.os.LocalAddresses();
  ui.SetText(ids::kPcAddress1, addresses.size() > 0 ? AddressFieldText(addresses[0]) : "0.0.0.0");
  ui.SetText(ids::kPcAddress2, addresses.size() > 1 ? AddressFieldText(addresses[1]) : "0.0.0.0");

  ui.SetText(ids::kUserField, app.state.userName.get());
  ui.SetText(ids::kPasswordField, app.state.password.get());
  ui.SetText(ids::kDeviceAddress, AddressFieldText(app.state.deviceIp.get()));
}

void ShowConnectImage(App& app, bool connected) {
  app.ui.SetGadgetImage(ids::kConnectButton, connected ? ids::kImageConnected : ids::kImageDisconnected);
}

}  // namespace velmora
