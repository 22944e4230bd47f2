/*
 * Turns dotted address text into a number field by field, using a lenient decimal reader that
 * stops at the first non-digit.
 */
#include "device/device_address.h"

namespace velmora {

std::int64_t ReadLenientNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Wraps instead of overflowing: only the low 32 bits ever matter.
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  // Masking keeps only the low 32 bits, so "4294967297" reads as 1.
  auto v = static_cast<std::int64_t>(value & 0xFFFFFFFFu);
  return negative ? -v : v;
}

std::uint32_t ParseDeviceAddress(std::string_view dotted) {
  std::uint32_t result = 0;
  std::uint32_t weight = 1;
  for (int field = 0; field < 4; ++field) {
    size_t dot = dotted.find('.');
    std::string_view text = dotted.substr(0, dot);
    result += static_cast<std::uint32_t>(ReadLenientNumber(text)) * weight;
    weight <<= 8;
    // Once the dots run out, the remaining fields read from empty text and add 0.
    dotted = dot == std::string_view::npos ? std::string_view{} : dotted.substr(dot + 1);
  }
  return result;
}

}  // namespace velmora
