// What one received chunk holds once the telnet layer is taken off: the text
// the shell wrote, and the option requests the server made in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace telnet {
inline constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
}

struct OptionRequest {
  unsigned char verb;    // telnet::kDo or telnet::kWill
  unsigned char option;
  friend bool operator==(const OptionRequest&, const OptionRequest&) = default;
};

struct TelnetChunk {
  // Telnet commands removed, IAC IAC read as one 255, CR NUL read as CR, and
  // cut at the first zero byte that remains.
  std::string text;
  std::vector<OptionRequest> requests;  // DO and WILL, in order, each once
};

TelnetChunk ReadTelnetChunk(std::string_view raw);

// WONT for each DO and DONT for each WILL, skipping the options that
// `alreadyAnswered` names with any verb.
std::string RefuseOptions(const std::vector<OptionRequest>& requests, std::string_view alreadyAnswered = {});

// Doubles every 255 byte, so that a Latin-1 ÿ reaches the shell as data.
std::string EscapeIac(std::string_view bytes);

}  // namespace velmora
