/*
 * Converts between dotted IPv4 text and four integer parts, reading each part leniently and
 * keeping every value in 0..255 in both directions.
 */
#include "platform/fltk/ipv4_text.h"

#include <algorithm>

namespace velmora::fltk {

Ipv4Parts ParseIpv4(std::string_view dotted) {
  Ipv4Parts parts{0, 0, 0, 0};
  size_t start = 0;
  // Once the last part has been read, start moves past the end, so "1.2" leaves parts 2 and 3 at
  // 0.
  for (int i = 0; i < 4 && start <= dotted.size(); ++i) {
    size_t end = dotted.find('.', start);
    if (end == std::string_view::npos) end = dotted.size();
    std::string_view part = dotted.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    long value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') break;
      // Capping at 1000 keeps a long run of digits from overflowing; the cap is then clamped to
      // 255.
      value = std::min(value * 10 + (c - '0'), 1000L);
    }
    parts[i] = static_cast<int>(std::min(value, 255L));
    start = end + 1;
  }
  return parts;
}

std::string FormatIpv4(const Ipv4Parts& parts) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i) out += '.';
    out += std::to_string(std::clamp(parts[i], 0, 255));
  }
  return out;
}

}  // namespace velmora::fltk
