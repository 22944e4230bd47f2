#include "platform/fltk/file_filter.h"

#include <vector>

namespace velmora::fltk {
namespace {

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(sep, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// "*.ini;*.txt" -> "{*.ini,*.txt}"; "*.*" -> "*" (FLTK matches no dot otherwise).
std::string FltkMask(std::string_view masks) {
  std::vector<std::string> list;
  for (auto& m : Split(masks, ';')) {
    std::string t = Trim(m);
    if (t.empty()) continue;
    if (t == "*.*") t = "*";
    list.push_back(t);
  }
  if (list.empty()) return "*";
  if (list.size() == 1) return list[0];
  std::string out = "{";
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
  return out + "}";
}

}  // namespace

std::string ChooserFilter(std::string_view pattern) {
  if (pattern.empty()) return {};
  auto parts = Split(pattern, '|');
  if (parts.size() == 1) parts.insert(parts.begin(), std::string());
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string desc = Trim(parts[i]);
    const std::string mask = FltkMask(parts[i + 1]);
    // FLTK takes the pattern from the last parentheses of each filter, so
    // the description is kept and the mask is always appended.
    if (!out.empty()) out += '\t';
    out += desc.empty() ? mask : desc + " (" + mask + ")";
  }
  return out;
}

}  // namespace velmora::fltk
