// File patterns of the requesters ("Settings (*.ini)|*.ini") as FLTK chooser
// filters ("Settings (*.ini)").
#pragma once

#include <string>
#include <string_view>

namespace velmora::fltk {

// Pairs of description and pattern, separated by '|'; patterns may list
// several masks with ';'. Filters are separated by tabs, as FLTK wants them.
std::string ChooserFilter(std::string_view pattern);

}  // namespace velmora::fltk
