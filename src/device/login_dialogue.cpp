#include "device/login_dialogue.h"

#include "device/telnet_text.h"

namespace velmora {
namespace {

using namespace std::string_view_literals;

// Old appliances ask these in two fixed sequences; the replies are fixed too.
constexpr auto kAskDisplayEnviron = "\xFF\xFD\x23\xFF\xFD\x27"sv;
constexpr auto kRefuseTerminal = "\xFF\xFC\x18\xFF\xFC\x20\xFF\xFC\x23\xFF\xFC\x27"sv;
constexpr auto kAskWindowFlow = "\xFF\xFD\x1F\xFF\xFB\x05\xFF\xFD\x21"sv;
constexpr auto kRefuseWindowFlow = "\xFF\xFC\x01\xFF\xFC\x1F\xFF\xFC\x21"sv;

// A user name or password is one line: it ends at a line break.
std::string LoginLine(std::string_view value) {
  value = value.substr(0, value.find_first_of("\r\n"));
  return EscapeIac(value) + "\n";
}

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

std::string_view LastLine(std::string_view text) {
  size_t lastBreak = text.find_last_of("\r\n");
  return lastBreak == std::string_view::npos ? text : text.substr(lastBreak + 1);
}

}  // namespace

std::string PromptMarkerFrom(std::string_view text) {
  std::string_view line = LastLine(text);
  return std::string(line.substr(0, line.size() > 3 ? line.size() - 3 : 0));
}

LoginTurn PlanLoginTurn(const LoginState& state, std::string_view raw, std::string_view userName,
                        std::string_view password) {
  LoginTurn turn;
  turn.next = state;
  const TelnetChunk chunk = ReadTelnetChunk(raw);

  // The row's fixed reply, then a refusal of every request it leaves open
  // (WILL STATUS among them): current daemons wait for every answer.
  auto negotiate = [&](int row, std::string_view reply) {
    turn.row = row;
    turn.status = row == 1 ? 19 : 0;
    turn.reply = std::string(reply) + RefuseOptions(chunk.requests, reply);
    return turn;
  };
  if (Contains(raw, kAskDisplayEnviron)) return negotiate(1, kRefuseTerminal);
  if (Contains(raw, kAskWindowFlow)) return negotiate(2, kRefuseWindowFlow);
  turn.refusals = RefuseOptions(chunk.requests);

  const std::string_view text = chunk.text;
  const std::string& marker = state.promptMarker;
  // The login prompts count only as the chunk's last line: a banner such as
  // "Last login: ..." before the shell prompt is no request for the name.
  if (Contains(LastLine(text), "login:")) {
    turn.row = 3;
    turn.status = 20;
    turn.reply = LoginLine(userName);
  } else if (Contains(LastLine(text), "Password:")) {
    turn.row = 4;
    turn.status = 21;
    turn.reply = LoginLine(password);
  } else if (Contains(text, "~#") && marker.size() < 2) {
    turn.row = 5;
    turn.next.promptMarker = PromptMarkerFrom(text);
    turn.next.loginStep = 1;
    turn.reply = "more /VERSION\n";
  } else if (!marker.empty() && Contains(text, marker) && state.loginStep == 1) {
    turn.row = 6;
    turn.version = ReadSoftwareVersion(text);
    turn.status = 22;
    turn.reply = "ifconfig\n";
    turn.next.loginStep = 2;
  } else if (Contains(text, "HWaddr") && state.loginStep == 2) {
    turn.row = 7;
    turn.ids = ReadDeviceIds(text);
    turn.reply = "cd /audio/import/\n";
    turn.next.loginStep = 3;
  } else if (Contains(text, "/audio/import#")) {
    turn.row = 8;
    turn.complete = true;
  }
  return turn;
}

}  // namespace velmora
