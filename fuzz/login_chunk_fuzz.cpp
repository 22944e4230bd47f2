// Chunks from the appliance during the login: any bytes, in any login step,
// with any prompt marker. The turn must stay inside the dialogue's rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device_info.h"
#include "device/login_dialogue.h"
#include "device/telnet_text.h"
#include "fuzz_check.h"

// The first byte picks the login step (0 to 3), the second a prompt-marker length below 16, capped
// by what is left; the marker bytes follow and the rest is the raw chunk. For example, a first
// byte of 6, a second of 20 and a size of 10 give step 2, a marker of min(4, 8) = 4 bytes and a
// raw chunk of 4 bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  velmora::LoginState state;
  state.loginStep = data[0] % 4;
  const size_t markerLength = std::min<size_t>(data[1] % 16, size - 2);
  state.promptMarker.assign(reinterpret_cast<const char*>(data + 2), markerLength);
  const std::string_view raw(reinterpret_cast<const char*>(data + 2 + markerLength), size - 2 - markerLength);

  const velmora::TelnetChunk chunk = velmora::ReadTelnetChunk(raw);
  FUZZ_CHECK(chunk.text.size() <= raw.size());
  FUZZ_CHECK(chunk.text.find('\0') == std::string::npos);

  // The password holds a 0xFF byte so that row 4 can show it sent doubled, as Telnet requires for
  // a data byte equal to IAC, and ended by a line feed.
  const velmora::LoginTurn turn = velmora::PlanLoginTurn(state, raw, "root", "pass\xFFword");
  FUZZ_CHECK(turn.row >= 0 && turn.row <= 8);
  FUZZ_CHECK(turn.next.loginStep >= 0 && turn.next.loginStep <= 3);
  FUZZ_CHECK(turn.refusals.size() % 3 == 0);
  FUZZ_CHECK(turn.complete == (turn.row == 8));
  // Row 0 is a turn without effect: nothing goes back and the prompt marker stays as it was.
  if (turn.row == 0) FUZZ_CHECK(turn.reply.empty() && turn.next.promptMarker == state.promptMarker);
  if (turn.row == 3) FUZZ_CHECK(turn.reply == "root\n");
  if (turn.row == 4) FUZZ_CHECK(turn.reply == "pass\xFF\xFFword\n");
  if (turn.row == 5) FUZZ_CHECK(turn.next.promptMarker.size() <= chunk.text.size());
  if (turn.ids) FUZZ_CHECK(turn.ids->lanMac.size() <= 17 && turn.ids->wlanMac.size() <= 17);
  if (turn.version) FUZZ_CHECK(turn.version->rfind(" Vers. ", 0) == 0);
  return 0;
}
