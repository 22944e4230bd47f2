// The program itself, headless with a script, against a scripted appliance.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "platform/echo_probe.h"
#include "scripted_telnet_peer.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

using Peer = ScriptedTelnetPeer;

// Writes the script into dir and runs the program binary through the shell, with both XDG
// directories and the program directory pointing at dir. Returns everything the program printed on
// stdout and stderr together, or an empty string if popen fails.
std::string RunVelmora(const TempDir& dir, const std::string& script, std::uint16_t port) {
  WriteFile(dir / "script.txt", script);
  const std::string command = "XDG_CONFIG_HOME='" + dir.path().string() + "' XDG_DATA_HOME='" + dir.path().string() +
                              "' '" VELMORA_BINARY "' --headless --script '" + (dir / "script.txt").string() +
                              "' --program-dir '" + dir.path().string() +
                              "' --local-addresses 127.0.0.1 --telnet-port " + std::to_string(port) + " 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    // Reads until fread returns 0, which happens once the program's output is closed.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST(HeadlessSession, ConnectQueryControlDisconnect) {
  if (!MakeLinuxEchoProber()->Echo(0x0100007F, "x", 1000).answered)
    GTEST_SKIP() << "the connect pings 127.0.0.1 and needs an ICMP socket";
  // Only this command has a table entry. Any other line, such as the stop command, gets just its
  // echo and the prompt.
  Peer peer(Peer::FullLogin(), {{"more /proc/interrupts", {"more /proc/interrupts\r\n", "  0:  42  timer\r\n",
                                                           Peer::kPrompt}}});
  TempDir dir;
  const std::string out = RunVelmora(dir,
                                     "type 14 127.0.0.1\n"
                                     "type 24 root\n"
                                     "type 26 pw\n"
                                     "click 6\n"
                                     "wait-log Login successful. 5000\n"
                                     "menu 221\n"
                                     "wait-text 43 timer 5000\n"
                                     "wait-log The interrupts have been read. 5000\n"
                                     "menu 201\n"
                                     "wait-log The hifideliosoftware is stopped now. 5000\n"
                                     "wait 1000\n"  // the worker's LeaveBusy follows its last message
                                     "click 6\n"
                                     "wait-log The telnet connection is cancled. 5000\n"
                                     "menu 221\n"
                                     "quit\n",
                                     peer.port());
  // Checks that each text appears as a log line after the previous one. The search starts where
  // the last match began, so the texts must occur in the listed order, and a missing text fails at
  // once.
  auto order = [&](std::initializer_list<const char*> texts) {
    size_t at = 0;
    for (const char* t : texts) {
      at = out.find(std::string("log: ") + t, at);
      if (at == std::string::npos) return false;
    }
    return true;
  };
  EXPECT_TRUE(order({"The ping was positiv.", "Login successful.", "The interrupts will be read.",
                     "The interrupts have been read.", "Please wait, the process can take several seconds.",
                     "The hifideliosoftware is stopped now.", "The telnet connection is cancled."}))
      << out;
  EXPECT_NE(out.find("ignored: menu 221"), std::string::npos) << out;  // menus off once disconnected
  // Exactly two shell lines arrive after the login, because the second menu 221, issued after the
  // disconnect, is ignored and sends nothing.
  EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"more /proc/interrupts", "/etc/init.d/fidelio stop"}));
}

}  // namespace
}  // namespace velmora::test
