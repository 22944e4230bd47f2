/*
 * Builds requester requests for the convenience forms, passes them to Ask and reduces the answer
 * to a flag or a string.
 */
#include "platform/toolkit.h"

namespace velmora {

void Toolkit::MessageBox(std::string_view title, std::string_view text) {
  // Fields go in declaration order: kind, title, text, preset, pattern; german stays false.
  Ask({RequesterKind::Message, std::string(title), std::string(text), {}, {}});
}

bool Toolkit::AskYesNo(std::string_view title, std::string_view text) {
  // The German menu bar (menu 1) is up exactly while the interface is German.
  return Ask({RequesterKind::YesNo, std::string(title), std::string(text), {}, {}, AttachedMenu() == 1}).accepted;
}

std::string Toolkit::AskText(std::string_view title, std::string_view prompt, std::string_view preset) {
  auto a = Ask({RequesterKind::Text, std::string(title), std::string(prompt), std::string(preset), {}});
  // A cancelled requester and an accepted empty entry both give an empty string.
  return a.accepted ? a.text : std::string();
}

std::string Toolkit::AskOpenFile(std::string_view title, std::string_view defaultName, std::string_view pattern) {
  // File requesters carry the default name in preset and leave the text empty.
  auto a = Ask({RequesterKind::OpenFile, std::string(title), {}, std::string(defaultName), std::string(pattern)});
  return a.accepted ? a.text : std::string();
}

std::string Toolkit::AskSaveFile(std::string_view title, std::string_view defaultName, std::string_view pattern) {
  auto a = Ask({RequesterKind::SaveFile, std::string(title), {}, std::string(defaultName), std::string(pattern)});
  return a.accepted ? a.text : std::string();
}

}  // namespace velmora
