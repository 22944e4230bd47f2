// velmora-sim: the appliance simulator as a program of its own.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "build_config.h"
#include "simulator.h"

namespace {

// Printed for --help, and after any argument error.
const char* kUsage =
    "usage: velmora-sim --root DIR [--port N] [--host-name NAME] [--user U --password P]\n"
    "                   [--version V] [--lan-mac M] [--wlan-mac M | --no-wlan]\n"
    "                   [--negotiation classic|modern] [--echo-gap-ms N]\n"
    "                   [--reboot-close-ms N] [--reboot-refuse-ms N] [--log-interval-ms N]\n"
    "                   [--split-bytes N] [--delay-ms N] [--drop-after N] [--drop-mid-output]\n"
    "                   [--refuse-password] [--silent-after-login] [--prompt-in-output N]\n"
    "       velmora-sim --init-root DIR [--version V]\n";

// Set only by the signal handler; main waits on it.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Accepts a whole decimal text from -1 to 10,000,000. An empty text or trailing characters, as in
// "12x", throw.
int Number(const std::string& option, const char* text) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < -1 || v > 10'000'000) throw std::invalid_argument("bad number for " + option);
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::sim;
  SimOptions o;
  std::string initRoot;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      auto value = [&]() -> const char* {
        // The lambda consumes the next argument, so the loop skips over the value. A missing value
        // throws.
        if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
        return argv[++i];
      };
      if (a == "--root") o.root = value();
      else if (a == "--init-root") initRoot = value();
      else if (a == "--port") o.port = static_cast<std::uint16_t>(Number(a, value()));
      else if (a == "--host-name") o.hostName = value();
      else if (a == "--user") o.user = value();
      else if (a == "--password") o.password = value();
      else if (a == "--version") o.version = value();
      else if (a == "--lan-mac") o.lanMac = value();
      else if (a == "--wlan-mac") o.wlanMac = value();
      else if (a == "--no-wlan") o.wlan = false;
      else if (a == "--negotiation") {
        std::string m = value();
        if (m != "classic" && m != "modern") throw std::invalid_argument("--negotiation is classic or modern");
        o.negotiation = m == "modern" ? Negotiation::Modern : Negotiation::Classic;
      }
      else if (a == "--echo-gap-ms") o.echoGapMs = Number(a, value());
      else if (a == "--reboot-close-ms") o.rebootCloseMs = Number(a, value());
      else if (a == "--reboot-refuse-ms") o.rebootRefuseMs = Number(a, value());
      else if (a == "--log-interval-ms") o.logIntervalMs = Number(a, value());
      else if (a == "--split-bytes") o.faults.splitBytes = static_cast<std::size_t>(Number(a, value()));
      else if (a == "--delay-ms") o.faults.delayMs = Number(a, value());
      else if (a == "--drop-after") o.faults.dropAfterCommands = Number(a, value());
      else if (a == "--drop-mid-output") o.faults.dropMidOutput = true;
      else if (a == "--refuse-password") o.faults.refusePassword = true;
      else if (a == "--silent-after-login") o.faults.silentAfterLogin = true;
      else if (a == "--prompt-in-output") o.faults.promptInOutputAfter = Number(a, value());
      else if (a == "--help" || a == "-h") {
        std::cout << kUsage;
        return 0;
      } else {
        throw std::invalid_argument("unknown option " + a);
      }
    }
    // With --init-root, only --version is used; the root is written and the program exits without
    // serving.
    if (!initRoot.empty()) {
      RootContent content;
      content.pizarro = PizarroImage(velmora::build::kPizarroOldHost);
      if (!o.version.empty()) content.version = o.version;
      InitRoot(initRoot, content);
      std::cout << "appliance root created in " << initRoot << "\n";
      return 0;
    }
    if (o.root.empty()) throw std::invalid_argument("--root or --init-root is required");
  } catch (const std::exception& e) {
    std::cerr << "velmora-sim: " << e.what() << "\n" << kUsage;
    return 2;
  }

  // The handlers are installed with no flags, so SIGINT and SIGTERM interrupt pause.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  try {
    // Threads of the simulator do not take the signals; the main thread waits for them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    Simulator sim(o);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    // These lines tell a calling program how to connect and log in.
    std::cout << "port " << sim.port() << "\n"
              << "user " << sim.user() << "\n"
              << "password " << sim.password() << "\n"
              << std::flush;
    while (!g_stop) pause();
    // Stop runs before the simulator is destroyed at the end of the try block.
    sim.Stop();
  } catch (const std::exception& e) {
    std::cerr << "velmora-sim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
