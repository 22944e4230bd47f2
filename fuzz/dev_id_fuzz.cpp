// The web-radio CGI program as read back from the share: find the DEV_ID
// marker in any bytes and write a key of any answer. Only the 16 key bytes
// and the closing quote may change, and the length never.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "operations/dev_id_key.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const size_t answerLength = data[0] % 24;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view answer = rest.substr(0, std::min(answerLength, rest.size()));
  const std::string original(rest.substr(answer.size()));

  const std::string key = velmora::NewDevIdKey(answer);
  FUZZ_CHECK(key.size() == velmora::kDevIdKeyLength);
  FUZZ_CHECK((std::string(answer) + std::string(16, '#')).starts_with(key));

  const auto marker = velmora::FindDevIdMarker(original);
  if (!marker) {
    // No marker with room for the key line: none may be there.
    for (size_t p = original.find("DEV_ID="); p != std::string::npos; p = original.find("DEV_ID=", p + 1))
      FUZZ_CHECK(p + 25 > original.size());
    return 0;
  }
  const size_t m = *marker;
  FUZZ_CHECK(m + 25 <= original.size());
  FUZZ_CHECK(original.compare(m, 7, "DEV_ID=") == 0);
  FUZZ_CHECK(original.find("DEV_ID=") == m || original.find("DEV_ID=") + 25 > original.size());
  const std::string current = velmora::CurrentDevIdKey(original, m);
  FUZZ_CHECK(current.size() <= 16 && current.find('\0') == std::string::npos);

  std::string edited = original;
  velmora::WriteDevIdKey(edited, m, key);
  FUZZ_CHECK(edited.size() == original.size());
  FUZZ_CHECK(edited.compare(m + 8, 16, key) == 0);
  FUZZ_CHECK(edited[m + 24] == original[m + 7]);
  FUZZ_CHECK(edited.compare(0, m + 8, original, 0, m + 8) == 0);
  FUZZ_CHECK(edited.compare(m + 25, std::string::npos, original, m + 25, std::string::npos) == 0);
  return 0;
}
