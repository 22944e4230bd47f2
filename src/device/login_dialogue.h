// The scripted telnet login as a pure function over one received chunk: what
// to write, what to send and how the login moves on. No I/O, so it can be
// tested and fuzzed on bytes alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "device/device_info.h"

namespace velmora {

struct LoginState {
  std::string promptMarker;
  int loginStep = 0;  // 0 first prompt, 1 version asked, 2 interfaces asked, 3 cd sent
};

struct LoginTurn {
  int row = 0;                // the table row that acted, 0: none
  std::string refusals;       // sent first, when no negotiation row acted
  std::optional<std::string> version;
  std::optional<DeviceIds> ids;
  int status = 0;             // status message after the fields, before `reply`
  std::string reply;          // the row's bytes (with refusals for rows 1 and 2)
  LoginState next;
  bool complete = false;
};

LoginTurn PlanLoginTurn(const LoginState& state, std::string_view rawChunk, std::string_view userName,
                        std::string_view password);

// The prompt marker from the first prompt chunk's text: its last line without
// the last 3 characters ("~# ").
std::string PromptMarkerFrom(std::string_view text);

}  // namespace velmora
