/*
 * Removes the telnet layer from received chunks, builds refusals for the options the server asks
 * for, and escapes outgoing bytes. ReadTelnetChunk walks the raw bytes once and collects DO and
 * WILL requests. RefuseOptions answers those requests, skipping options named in negotiation that
 * was already sent.
 */
#include "device/telnet_text.h"

#include <algorithm>

namespace velmora {
namespace {

// Options named in a sequence of three-byte negotiations (IAC verb option).
bool NamesOption(std::string_view negotiation, unsigned char option) {
  // Each position is tried as an IAC verb option triple. The bound i + 2 < size keeps the option
  // byte in range.
  for (size_t i = 0; i + 2 < negotiation.size(); ++i)
    if (static_cast<unsigned char>(negotiation[i]) == telnet::kIac &&
        static_cast<unsigned char>(negotiation[i + 2]) == option) {
      const auto verb = static_cast<unsigned char>(negotiation[i + 1]);
      // Verbs 251 to 254 are WILL, WONT, DO and DONT, so any of them counts as an answer.
      if (verb >= telnet::kWill && verb <= telnet::kDont) return true;
    }
  return false;
}

}  // namespace

TelnetChunk ReadTelnetChunk(std::string_view raw) {
  TelnetChunk out;
  out.text.reserve(raw.size());
  auto byte = [&](size_t i) { return static_cast<unsigned char>(raw[i]); };
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = byte(i);
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\0') {
      out.text += '\r';
      ++i;
      continue;
    }
    if (c != telnet::kIac) {
      out.text += static_cast<char>(c);
      continue;
    }
    if (i + 1 >= raw.size()) break;  // a command cut off at the chunk's end
    const unsigned char verb = byte(i + 1);
    if (verb == telnet::kIac) {
      out.text += static_cast<char>(telnet::kIac);
      ++i;
    } else if (verb >= telnet::kWill && verb <= telnet::kDont) {
      if (i + 2 >= raw.size()) break;
      if (verb == telnet::kDo || verb == telnet::kWill) {
        OptionRequest r{verb, byte(i + 2)};
        // A repeated request, such as DO 1 twice in one chunk, is kept once.
        if (std::find(out.requests.begin(), out.requests.end(), r) == out.requests.end()) out.requests.push_back(r);
      }
      i += 2;
    } else if (verb == telnet::kSb) {
      // Subnegotiation: skip to IAC SE (or the chunk's end).
      size_t j = i + 2;
      while (j + 1 < raw.size() && !(byte(j) == telnet::kIac && byte(j + 1) == telnet::kSe)) ++j;
      // Leaves i on SE, so the loop's increment steps past it. Without an SE, j stops at the last
      // byte and the rest of the chunk is skipped.
      i = j + 1;
    } else {
      ++i;  // two-byte commands (NOP, GA, IP, ...)
    }
  }
  // Everything after the first remaining NUL is dropped, so "ok\0x" gives "ok".
  if (auto zero = out.text.find('\0'); zero != std::string::npos) out.text.resize(zero);
  return out;
}

std::string RefuseOptions(const std::vector<OptionRequest>& requests, std::string_view alreadyAnswered) {
  std::string out;
  for (const auto& r : requests) {
    if (NamesOption(alreadyAnswered, r.option)) continue;
    out += static_cast<char>(telnet::kIac);
    // DO is answered with WONT and WILL with DONT.
    out += static_cast<char>(r.verb == telnet::kDo ? telnet::kWont : telnet::kDont);
    out += static_cast<char>(r.option);
  }
  return out;
}

std::string EscapeIac(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == telnet::kIac) out += c;
  }
  return out;
}

}  // namespace velmora
