// A whole login, chunk after chunk, in any order: the input
// is a user name, a password and then chunks, each prefixed by its length.
// Whatever arrives, the program may send only fixed lines, refusals and the
// two credentials as one line each.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/login_dialogue.h"
#include "device/telnet_text.h"
#include "fuzz_check.h"

namespace {

using namespace std::string_view_literals;

struct Input {
  std::string_view rest;
  std::string_view Take(size_t n) {
    n = std::min(n, rest.size());
    auto out = rest.substr(0, n);
    rest.remove_prefix(n);
    return out;
  }
  size_t Byte() { return rest.empty() ? 0 : static_cast<unsigned char>(Take(1)[0]); }
};

// Triples IAC WONT/DONT option and nothing else.
bool OnlyRefusals(std::string_view bytes) {
  if (bytes.size() % 3 != 0) return false;
  for (size_t i = 0; i < bytes.size(); i += 3)
    if (bytes[i] != '\xFF' || (bytes[i + 1] != '\xFC' && bytes[i + 1] != '\xFE')) return false;
  return true;
}

// One line: a single line feed at the end, no other line break.
bool OneLine(std::string_view bytes) {
  return !bytes.empty() && bytes.back() == '\n' && bytes.find_first_of("\r\n") == bytes.size() - 1;
}

void CheckChunkText(std::string_view raw) {
  const velmora::TelnetChunk chunk = velmora::ReadTelnetChunk(raw);
  FUZZ_CHECK(chunk.text.size() <= raw.size());
  FUZZ_CHECK(chunk.text.find('\0') == std::string::npos);
  for (size_t i = 0; i < chunk.requests.size(); ++i)
    for (size_t j = i + 1; j < chunk.requests.size(); ++j) FUZZ_CHECK(!(chunk.requests[i] == chunk.requests[j]));
  FUZZ_CHECK(OnlyRefusals(velmora::RefuseOptions(chunk.requests)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{{reinterpret_cast<const char*>(data), size}};
  const std::string user(in.Take(in.Byte() % 16));
  const std::string password(in.Take(in.Byte() % 16));

  velmora::LoginState state;
  bool complete = false;
  while (!in.rest.empty() && !complete) {
    const size_t length = (in.Byte() << 8 | in.Byte()) % 1025;  // a chunk holds at most 1024 bytes
    const std::string_view raw = in.Take(length);
    CheckChunkText(raw);

    const velmora::LoginTurn turn = velmora::PlanLoginTurn(state, raw, user, password);
    FUZZ_CHECK(turn.row >= 0 && turn.row <= 8);
    FUZZ_CHECK(OnlyRefusals(turn.refusals));
    FUZZ_CHECK(turn.next.loginStep >= 0 && turn.next.loginStep <= 3);
    FUZZ_CHECK(turn.next.promptMarker.find_first_of("\r\n") == std::string::npos);
    switch (turn.row) {
      case 1:
        FUZZ_CHECK(turn.reply.starts_with("\xFF\xFC\x18\xFF\xFC\x20\xFF\xFC\x23\xFF\xFC\x27"sv));
        FUZZ_CHECK(OnlyRefusals(turn.reply));
        break;
      case 2:
        FUZZ_CHECK(turn.reply.starts_with("\xFF\xFC\x01\xFF\xFC\x1F\xFF\xFC\x21"sv));
        FUZZ_CHECK(OnlyRefusals(turn.reply));
        break;
      case 3:
      case 4:
        // A name or password with a line break must not smuggle a second line.
        FUZZ_CHECK(OneLine(turn.reply));
        break;
      case 5:
        FUZZ_CHECK(turn.reply == "more /VERSION\n" && turn.next.loginStep == 1);
        break;
      case 6:
        FUZZ_CHECK(turn.reply == "ifconfig\n" && state.loginStep == 1 && turn.next.loginStep == 2);
        FUZZ_CHECK(turn.version && turn.version->starts_with(" Vers. ") && turn.version->size() <= 7 + 2 + 1 + 2 + 1 + 2);
        break;
      case 7:
        FUZZ_CHECK(turn.reply == "cd /audio/import/\n" && state.loginStep == 2 && turn.next.loginStep == 3);
        FUZZ_CHECK(turn.ids && turn.ids->lanMac.size() <= 17 && turn.ids->WlanMacShown().size() <= 17);
        break;
      case 8:
        FUZZ_CHECK(turn.complete && turn.reply.empty());
        break;
      default:
        FUZZ_CHECK(turn.reply.empty() && !turn.complete);
    }
    FUZZ_CHECK(turn.complete == (turn.row == 8));
    state = turn.next;
    complete = turn.complete;
  }
  return 0;
}
