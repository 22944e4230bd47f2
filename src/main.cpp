// Velmora: command line, headless script driver, demo mode.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/app.h"
#include "app/command_line.h"
#include "app/dispatch.h"
#include "build_config.h"
#include "platform/echo_probe.h"
#include "payload_manifest.h"
#include "platform/headless/script_frontend.h"
#include "platform/headless/scripted_display_frontend.h"
#ifdef VELMORA_WITH_FLTK
#include "platform/fltk/fltk_frontend.h"
#endif
#include "platform/os_services.h"
#include "platform/secret_store.h"
#include "platform/tcp.h"
#include "platform/toolkit_model.h"
#include "platform/share_fs.h"
#include "platform/transcript.h"
#ifdef VELMORA_WITH_SIM
#include "demo_mode.h"
#endif

using namespace velmora;

namespace {

// std::_Exit runs no destructors and no atexit handlers and does not flush stdio, so every output
// stream is flushed first.
[[noreturn]] void EndProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

bool WantWindow(const CommandLine& cl) {
#ifdef VELMORA_WITH_FLTK
  // A window needs an FLTK build, no --headless flag and a display that can be opened; otherwise
  // this is false.
  return !cl.headless && DisplayAvailable();
#else
  (void)cl;
  return false;
#endif
}

// Runs the program with windows (gui) or headless with a script; tourScript is
// the demo's script when none was given.
int RunProgram(const CommandLine& cl, char* argv0, const char* tourScript, bool gui) {
  // A script given with a window drives the window; it writes the same
  // transcript as without one.
  const bool scripted = !gui || cl.script.has_value();
  // The transcript goes to stdout only for a scripted run; a plain window run writes none.
  Transcript transcript(scripted ? stdout : nullptr);
  ToolkitModel model(&transcript);

  // These streams live for the whole run because script points into one of them; with no script
  // and no tour it reads the empty stream.
  std::ifstream file;
  std::istringstream none;
  std::istream* script = &none;
  std::istringstream tour(tourScript ? tourScript : "");
  // The tour is used only when no script was given; "-" reads standard input, and any other name
  // is a file that must open or the run ends with exit code 2.
  if (tourScript && !cl.script) {
    script = &tour;
  } else if (cl.script && *cl.script == "-") {
    script = &std::cin;
  } else if (cl.script) {
    file.open(*cl.script);
    if (!file) {
      std::fprintf(stderr, "velmora: cannot read script %s\n", cl.script->c_str());
      return 2;
    }
    script = &file;
  }
  std::unique_ptr<ToolkitFrontend> display;
#ifdef VELMORA_WITH_FLTK
  if (gui) display = std::make_unique<FltkFrontend>(model);
#endif
  ScriptFrontend scriptFrontend(model, transcript, *script, Event{EventKind::Menu, 104});
  std::unique_ptr<ScriptedDisplayFrontend> scriptedDisplay;
  ToolkitFrontend* frontend = &scriptFrontend;
  // A display with a script gets both frontends combined; a display alone drives the model itself;
  // otherwise the script frontend is the only frontend.
  if (display && scripted) {
    scriptedDisplay = std::make_unique<ScriptedDisplayFrontend>(*display, scriptFrontend);
    frontend = scriptedDisplay.get();
  } else if (display) {
    frontend = display.get();
  }
  model.SetFrontend(frontend);

  LinuxOsOptions osOptions;
  osOptions.headless = scripted;  // a script records what it would open
  osOptions.transcript = &transcript;
  osOptions.executablePath = argv0;
  if (cl.programDir) osOptions.programDir = *cl.programDir;
  osOptions.localAddresses = cl.localAddresses;
  auto os = MakeLinuxOsServices(osOptions);
  SecretStore secrets(SecretStore::DefaultKeyFile());
  auto tcp = MakePosixTcpConnector();
  ShareConfig shareConfig;
  if (cl.shareDir) shareConfig.localDir = *cl.shareDir;
  // A port that was not given is passed on as 0.
  shareConfig.smbPort = cl.smbPort.value_or(0);
  auto share = MakeShareFs(shareConfig);
  auto echo = MakeLinuxEchoProber();

  App app(model, *os, secrets, &transcript);
  app.config.headless = scripted;
  app.config.telnetPort = cl.telnetPort;
  app.config.defaultPassword = build::kDefaultTelnetPassword;
  app.tcp = tcp.get();
  app.share = share.get();
  app.echo = echo.get();

  // The event loop runs only when StartUp succeeds, but ShutDown runs in both cases.
  if (StartUp(app)) RunEventLoop(app);
  ShutDown(app);
  // The frontends are destroyed before the model when this function returns, so the model must
  // drop its pointer first.
  model.SetFrontend(nullptr);
  return 0;
}

#ifdef VELMORA_WITH_SIM
// The demo points the program at the simulator for this run only.
int RunDemo(const CommandLine& cl, char* argv0) {
  DemoAppliance demo;
  CommandLine demoLine = cl;
  // The simulator's directories and telnet port replace any given on the command line, for this
  // run only.
  demoLine.programDir = demo.programDir().string();
  demoLine.shareDir = demo.shareDir().string();
  demoLine.telnetPort = demo.telnetPort();
  // The device search of the demo stays on the loopback network.
  if (!demoLine.localAddresses) demoLine.localAddresses = std::vector<std::string>{"127.0.0.1"};
  // The window decision uses the original command line, whose headless flag the copy shares.
  return RunProgram(demoLine, argv0, DemoAppliance::Tour(), WantWindow(cl));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit must fail the write, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  auto cl = ParseCommandLine(argc, argv, error);
  if (!cl) {
    // The error comes first, then the usage text, both on stderr; exit code 2 marks a usage
    // failure.
    std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  // Help wins over version, version over demo, and demo over headless; each of these branches
  // returns or ends the process.
  if (cl->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl->version) {
    std::printf("Velmora %s\n", build::kVersion);
    if (build::kPayloadStandIns > 0)
      std::printf("Stand-ins: this build carries %d stand-in PowerPC programs (%s), not for a real appliance\n",
                  build::kPayloadStandIns, build::kPayloadStandInNames);
    else
      std::printf("Payloads: complete, no stand-ins\n");
    return 0;
  }
  if (cl->demo) {
#ifdef VELMORA_WITH_SIM
    EndProcess(RunDemo(*cl, argv[0]));
#else
    // A build without the simulator rejects --demo with exit code 2.
    std::fprintf(stderr, "velmora: this build has no appliance simulator for --demo\n");
    return 2;
#endif
  }
  // A headless run never tries to open a window, even when a display is available.
  if (cl->headless) EndProcess(RunProgram(*cl, argv[0], nullptr, false));
  if (WantWindow(*cl)) EndProcess(RunProgram(*cl, argv[0], nullptr, true));
  // Reached only when no run started: neither headless nor demo was asked for and no window could
  // be opened.
  std::fprintf(stderr, "velmora: no X display could be opened; use --headless --script FILE or --demo\n");
  return 2;
}
