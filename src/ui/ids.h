// Window, gadget and image numbers shared by all parts of the program.
#pragma once

namespace velmora::ids {

// Windows.
inline constexpr int kMainWindow = 0;
// Window numbers 0..5 and 49 differ from every gadget and image number here and from the main
// window's literal gadgets 7, 8, 12 and 13.
inline constexpr int kNetworkTestWindow = 1;
inline constexpr int kOutputWindow = 2;
inline constexpr int kSearchWindow = 3;
inline constexpr int kGenreWindow = 4;
inline constexpr int kTransferWindow = 5;
// 49 sits in a gap between the gadget numbers 48 and 51, next to the logo's image slot 50.
inline constexpr int kAboutWindow = 49;

// Main window gadgets.
inline constexpr int kConnectButton = 6;
inline constexpr int kPcAddress1 = 9;
inline constexpr int kPcAddress2 = 10;
inline constexpr int kOsName = 11;
inline constexpr int kDeviceAddress = 14;
inline constexpr int kSerialLabel = 15;
inline constexpr int kSerialField = 16;
inline constexpr int kVersionLabel = 17;
inline constexpr int kVersionField = 18;
inline constexpr int kLanMacLabel = 19;
inline constexpr int kLanMacField = 20;
inline constexpr int kWlanMacLabel = 21;
inline constexpr int kWlanMacField = 22;
inline constexpr int kUserLabel = 23;
inline constexpr int kUserField = 24;
inline constexpr int kPasswordLabel = 25;
inline constexpr int kPasswordField = 26;
inline constexpr int kOutputLog = 27;
inline constexpr int kProgressBar = 46;

// Other windows' gadgets.
inline constexpr int kTransferText = 30;
inline constexpr int kNetGoodCaption = 31;
inline constexpr int kNetFailCaption = 32;
inline constexpr int kNetPercentCaption = 33;
inline constexpr int kNetGoodField = 34;
inline constexpr int kNetFailField = 35;
inline constexpr int kNetPercentField = 36;
inline constexpr int kNetGraphView = 39;
inline constexpr int kNetAxis10ms = 40;
inline constexpr int kNetAxis100ms = 41;
inline constexpr int kNetAxis1000ms = 42;
inline constexpr int kOutputText = 43;
inline constexpr int kSearchList = 44;
inline constexpr int kSearchTakeOver = 45;
inline constexpr int kGenreList = 47;
inline constexpr int kGenreInstall = 48;
inline constexpr int kAboutLogo = 51;
inline constexpr int kContactLink = 52;
inline constexpr int kWebLink = 53;
inline constexpr int kAboutText = 54;
inline constexpr int kAboutStandInNote = 55;

// Image slots.
inline constexpr int kImageConnected = 28;
// Slots 28, 29 and 50 equal the imageId of the image28.png, image29.png and image50.png payload
// rows; 37 and 38 match no payload row, so FindImagePayload gives nullptr for them.
inline constexpr int kImageDisconnected = 29;
inline constexpr int kImageLogo = 50;
inline constexpr int kImageNetGraph = 37;
inline constexpr int kImageNetGraphScratch = 38;

// Menus.
inline constexpr int kGermanMenu = 1;
// Menu numbers form their own set, so 1 and 2 may equal window numbers; these are the values
// AttachMenu takes.
inline constexpr int kEnglishMenu = 2;
// 999 lies outside the 101..504 item numbers of both menu bars and outside the 190..500 range that
// RefreshMenuState walks.
inline constexpr int kReportShortcut = 999;

}  // namespace velmora::ids
