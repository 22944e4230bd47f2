// The program's context: the state record, the toolkit, the output log and the
// platform services. Every operation takes an App&.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/output_log.h"
#include "platform/echo_probe.h"
#include "platform/os_services.h"
#include "platform/secret_store.h"
#include "platform/share_fs.h"
#include "platform/tcp.h"
#include "platform/toolkit.h"
#include "platform/transcript.h"

namespace velmora {

// Run settings from the command line and the build.
struct AppConfig {
  std::uint16_t telnetPort = 23;
  std::string defaultPassword;  // build setting
  bool headless = false;
};

struct App {
  App(Toolkit& ui, OsServices& os, SecretStore& secrets, Transcript* transcript = nullptr);

  AppState state;
  Toolkit& ui;
  OsServices& os;
  SecretStore& secrets;
  Transcript* transcript;
  OutputLog log;
  AppConfig config;
  // Services that the device and file functions need; set up by main.
  EchoProber* echo = nullptr;
  TcpConnector* tcp = nullptr;
  ShareFs* share = nullptr;
  // Set by ExitProgram; the event loop then returns.
  std::atomic<bool> exitRequested{false};

  void ShowStatus(int code) { log.ShowStatus(code); }
  void ShowError(int code) { log.ShowError(code); }
  // German text when the language is exactly "Deutsch".
  std::string Tr(std::string_view german, std::string_view english) const {
    return std::string(state.German() ? german : english);
  }
};

}  // namespace velmora
