/*
 * Converts text into valid UTF-8. Each well-formed UTF-8 sequence is copied unchanged, and each
 * other byte is read as Latin-1 and re-encoded as two bytes. The display variants also drop every
 * carriage return. All three public functions share ConvertInto; Convert first reserves the input
 * size, since the output is at least that long except for dropped CRs.
 */
#include "platform/fltk/display_text.h"

namespace velmora::fltk {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t ValidSequence(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  size_t len = 0;
  unsigned min = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) { len = 2; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { len = 3; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; min = 0x10000; }
  else return 0;
  if (i + len > text.size()) return 0;
  // The lead byte keeps 5, 4 or 3 payload bits for lengths 2, 3 or 4 (masks 0x1F, 0x0F, 0x07); the
  // check against min then rejects overlong forms, surrogates and values above U+10FFFF.
  unsigned cp = c & (0x3F >> (len - 1));
  for (size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(text[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendLatin1(std::string& out, unsigned char c) {
  // For example, byte 0xE9 becomes C3 A9, which is U+00E9.
  out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

void ConvertInto(std::string& out, std::string_view text, bool dropCr) {
  size_t i = 0;
  while (i < text.size()) {
    // Fast path over plain ASCII.
    size_t j = i;
    while (j < text.size() && static_cast<unsigned char>(text[j]) < 0x80 && !(dropCr && text[j] == '\r')) ++j;
    out.append(text.data() + i, j - i);
    i = j;
    if (i >= text.size()) break;
    // A CR stops the fast path only when dropCr is set, so this skips it; without dropCr the fast
    // path copies it as ASCII.
    if (text[i] == '\r') { ++i; continue; }
    if (size_t len = ValidSequence(text, i)) {
      out.append(text.data() + i, len);
      i += len;
    } else {
      AppendLatin1(out, static_cast<unsigned char>(text[i]));
      ++i;
    }
  }
}

std::string Convert(std::string_view text, bool dropCr) {
  std::string out;
  out.reserve(text.size());
  ConvertInto(out, text, dropCr);
  return out;
}

}  // namespace

std::string RepairUtf8(std::string_view text) { return Convert(text, false); }
std::string ForDisplay(std::string_view text) { return Convert(text, true); }
void AppendForDisplay(std::string& out, std::string_view text) { ConvertInto(out, text, true); }

}  // namespace velmora::fltk
