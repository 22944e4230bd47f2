// Text as the widgets get it: valid UTF-8 without carriage returns.
#pragma once

#include <string>
#include <string_view>

namespace velmora::fltk {

// Bytes that are not valid UTF-8 are taken as Latin-1, so raw appliance text
// never reaches FLTK as broken sequences.
std::string RepairUtf8(std::string_view text);

// RepairUtf8 without the carriage returns of CR LF line ends.
std::string ForDisplay(std::string_view text);
// ForDisplay appended to `out`, without a string of its own.
void AppendForDisplay(std::string& out, std::string_view text);

}  // namespace velmora::fltk
