/*
 * Decoder is a byte-at-a-time state machine whose state lasts across Feed calls, so an IAC
 * sequence or CR LF split between reads decodes the same; ToWire does the reverse for output.
 */
#include "telnet_codec.h"

namespace velmora::sim::telnet {

void Decoder::Feed(std::string_view bytes, std::string* typed) {
  for (char ch : bytes) {
    auto b = static_cast<std::uint8_t>(ch);
    switch (state_) {
      // After CR a following LF or NUL is swallowed, and any other byte is handled as data:
      // "a\r\nb" gives "a\nb".
      case State::Cr:
        state_ = State::Data;
        if (b == '\n' || b == 0) break;
        [[fallthrough]];
      case State::Data:
        if (b == kIac) {
          state_ = State::Iac;
        } else if (b == '\r') {
          typed->push_back('\n');
          state_ = State::Cr;
        } else {
          typed->push_back(ch);
        }
        break;
      case State::Iac:
        if (b == kIac) {
          typed->push_back(ch);
          state_ = State::Data;
        } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
          command_ = b;
          state_ = State::Option;
        } else if (b == kSb) {
          state_ = State::Sub;
          subLength_ = 0;
        } else {
          // Any other two-byte command is dropped; only IP produces Ctrl-C.
          if (b == kIp) typed->push_back(kInterrupt);
          state_ = State::Data;
        }
        break;
      case State::Option:
        state_ = State::Data;
        onOption_(command_, b);
        break;
      case State::Sub:
        // A subnegotiation that never ends is given up, so the line is not lost for good.
        if (b == kIac) state_ = State::SubIac;
        else if (++subLength_ > kMaxSubnegotiation) state_ = State::Data;
        break;
      case State::SubIac:
        // An IAC inside a subnegotiation that is not followed by SE goes back to Sub.
        state_ = b == kSe ? State::Data : State::Sub;
        break;
    }
  }
}

std::string ToWire(std::string_view text, bool crNul) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      out += "\r\n";
    } else if (c == '\r') {
      out += '\r';
      // With crNul, "a\rb" becomes "a\r\0b", while a CR followed by LF gets no NUL.
      if (crNul && (i + 1 >= text.size() || text[i + 1] != '\n')) out += '\0';
    } else if (static_cast<std::uint8_t>(c) == kIac) {
      out += "\xFF\xFF";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace velmora::sim::telnet
