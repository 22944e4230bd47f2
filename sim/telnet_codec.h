// Telnet byte layer: option commands in, typed bytes out; and the NVT form of
// what the shell writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::sim::telnet {

inline constexpr std::uint8_t kIac = 0xFF, kDont = 0xFE, kDo = 0xFD, kWont = 0xFC, kWill = 0xFB, kSb = 0xFA,
                              kSe = 0xF0, kIp = 0xF4;
inline constexpr char kInterrupt = '\x03';  // Ctrl-C

// Turns the received byte stream into typed bytes. A carriage return (alone,
// or as CR LF or CR NUL) and a line feed both end a line and come out as "\n";
// IAC IP comes out as Ctrl-C; option commands go to the callback.
class Decoder {
 public:
  using OptionFn = std::function<void(std::uint8_t command, std::uint8_t option)>;
  explicit Decoder(OptionFn onOption) : onOption_(std::move(onOption)) {}
  void Feed(std::string_view bytes, std::string* typed);

 private:
  enum class State { Data, Cr, Iac, Option, Sub, SubIac };
  OptionFn onOption_;
  State state_ = State::Data;
  std::uint8_t command_ = 0;
  std::size_t subLength_ = 0;
  static constexpr std::size_t kMaxSubnegotiation = 512;
};

// Shell text to wire bytes: LF becomes CR LF (as a terminal does), IAC is
// doubled, and with crNul a bare CR becomes CR NUL.
std::string ToWire(std::string_view text, bool crNul);

}  // namespace velmora::sim::telnet
