// The settings files are edited by hand: any bytes, with or without a BOM.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ini_reader.h"
#include "app/text_encoding.h"
#include "fuzz_check.h"

namespace {

bool IsLowerKey(const std::string& key) {
  for (char c : key)
    if (c >= 'A' && c <= 'Z') return false;
  return true;
}

bool HasLineEnd(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

void CheckGroup(std::string_view bytes, std::string_view group) {
  for (const auto& [key, value] : velmora::ReadIniGroup(bytes, group)) {
    FUZZ_CHECK(IsLowerKey(key));
    FUZZ_CHECK(!HasLineEnd(key) && !HasLineEnd(value));
    // The values go back into an 8-bit file and onto the telnet line.
    FUZZ_CHECK(!HasLineEnd(velmora::Utf8ToCp1252(value)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckGroup(bytes, "Startwerte");
  CheckGroup(bytes, "Mail");
  return 0;
}
