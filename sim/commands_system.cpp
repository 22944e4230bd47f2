// System commands of the appliance shell: cd, pwd, echo, test, ifconfig,
// iwconfig, df, the server software's init script, power commands, bash.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "command_args.h"
#include "commands.h"

namespace velmora::sim {
namespace {

// Bash rejects any script whose stat size exceeds this before reading it; 1 << 20 is 1,048,576
// bytes, so a file of exactly that size still runs.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
// Bash compares the resolved path of its file operand against this path and powers the terminal
// down instead of running the file.
constexpr std::string_view kStandbyProgram = "/opt/Fidelio/bin/dacapo";

// With no operand the target is the shell's home; stat follows symlinks, so a link to a directory
// is accepted and the resolved path itself becomes the new cwd.
int Cd(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  std::string target = args.size() > 1 ? args[1] : sh.home();
  auto res = sh.Resolve(target);
  struct stat st {};
  // A path that Resolve rejects and a path that does not exist on the host both produce the same
  // "No such file" message.
  if (!res || ::stat(sh.Host(*res).c_str(), &st) != 0) {
    io.Err("bash: cd: " + target + ": No such file or directory\n");
    return 1;
  }
  if (!S_ISDIR(st.st_mode)) {
    io.Err("bash: cd: " + target + ": Not a directory\n");
    return 1;
  }
  sh.set_cwd(*res);
  return 0;
}

int Pwd(Shell& sh, const std::vector<std::string>&, const Io& io) {
  io.Out(sh.cwd() + "\n");
  return 0;
}

// Only the first operand is checked for -n, so "echo a -n" prints "a -n" followed by a newline.
int Echo(Shell&, const std::vector<std::string>& args, const Io& io) {
  std::size_t i = 1;
  bool newline = true;
  if (i < args.size() && args[i] == "-n") {
    newline = false;
    ++i;
  }
  std::string line;
  for (std::size_t first = i; i < args.size(); ++i) {
    if (i > first) line += ' ';
    line += args[i];
  }
  io.Out(newline ? line + "\n" : line);
  return 0;
}

// test / [ : the file and string tests that scripts use.
class TestEval {
 public:
  // Evaluates test expressions by recursive descent: Or binds loosest, then And, then Not, then
  // Primary; pos_ is the cursor into the copied argument list.
  TestEval(Shell& sh, std::vector<std::string> args) : sh_(sh), a_(std::move(args)) {}

  // An empty expression is false (exit 1), as in bash; tokens left over after parsing, such as "a
  // b", make the whole result a syntax error.
  std::optional<bool> Run() {
    if (a_.empty()) return false;
    auto r = Or();
    if (!r || pos_ != a_.size()) return std::nullopt;
    return r;
  }

 private:
  bool More() const { return pos_ < a_.size(); }
  // The left operand is parsed before checking for -o, so "x -a y -o z" groups as "(x -a y) -o z".
  std::optional<bool> Or() {
    auto l = And();
    while (l && More() && a_[pos_] == "-o") {
      ++pos_;
      auto r = And();
      if (!r) return std::nullopt;
      l = *l || *r;
    }
    return l;
  }
  std::optional<bool> And() {
    auto l = Not();
    while (l && More() && a_[pos_] == "-a") {
      ++pos_;
      auto r = Not();
      if (!r) return std::nullopt;
      l = *l && *r;
    }
    return l;
  }
  std::optional<bool> Not() {
    // "!" negates only when another token follows it; a lone "!" falls through to Primary and
    // counts as a non-empty string, so it is true.
    if (More() && a_[pos_] == "!" && pos_ + 1 < a_.size()) {
      ++pos_;
      auto r = Not();
      if (!r) return std::nullopt;
      return !*r;
    }
    return Primary();
  }
  std::optional<bool> Primary() {
    if (!More()) return std::nullopt;
    // The binary form is taken only when at least three tokens remain and the middle one is an
    // operator from IsBinary; "[ a = ]" therefore tests only "a", leaves "=" unconsumed and ends
    // in a syntax error.
    if (pos_ + 2 < a_.size() + 0 && IsBinary(a_[pos_ + 1])) {
      const std::string& l = a_[pos_];
      const std::string& op = a_[pos_ + 1];
      const std::string& r = a_[pos_ + 2];
      pos_ += 3;
      if (op == "=" || op == "==") return l == r;
      if (op == "!=") return l != r;
      // atol turns non-numeric text into 0, so "abc -eq 0" is true instead of being reported as an
      // error.
      long x = std::atol(l.c_str()), y = std::atol(r.c_str());
      if (op == "-eq") return x == y;
      if (op == "-ne") return x != y;
      if (op == "-lt") return x < y;
      if (op == "-le") return x <= y;
      if (op == "-gt") return x > y;
      // IsBinary admits only nine operators, so the one that reaches this line is -ge.
      return x >= y;
    }
    const std::string& a = a_[pos_];
    // A unary test needs its operand; "-f" on its own fails this check and falls through to the
    // string rule below, where it is true.
    if (a.size() == 2 && a[0] == '-' && std::strchr("fdesxrwLhzn", a[1]) && pos_ + 1 < a_.size()) {
      const std::string& operand = a_[pos_ + 1];
      pos_ += 2;
      if (a[1] == 'z') return operand.empty();
      if (a[1] == 'n') return !operand.empty();
      // -L and -h pass false as the second argument to Resolve and every other file test passes
      // true; lstat is used in all cases, so it decides the file type of whatever path Resolve
      // returns.
      auto res = sh_.Resolve(operand, !(a[1] == 'L' || a[1] == 'h'));
      struct stat st {};
      if (!res || ::lstat(sh_.Host(*res).c_str(), &st) != 0) return false;
      switch (a[1]) {
        case 'f': return S_ISREG(st.st_mode);
        case 'd': return S_ISDIR(st.st_mode);
        case 's': return st.st_size > 0;
        case 'L': case 'h': return S_ISLNK(st.st_mode);
        case 'x': {
          auto meta = sh_.appliance().sandbox().Meta(*res);
          // -x reads the execute bits from the sandbox's metadata rather than from the host file
          // mode; 0111 matches owner, group or other execute.
          return meta && (meta->mode & 0111) != 0;
        }
        // -e, -r and -w reach this point and are true whenever lstat succeeded; no permission
        // check is made.
        default: return true;
      }
    }
    // The fallback one-token form is true for any non-empty string.
    ++pos_;
    return !a.empty();
  }
  static bool IsBinary(const std::string& op) {
    return op == "=" || op == "==" || op == "!=" || op == "-eq" || op == "-ne" || op == "-lt" || op == "-le" ||
           op == "-gt" || op == "-ge";
  }

  Shell& sh_;
  std::vector<std::string> a_;
  std::size_t pos_ = 0;
};

// Exit status 0 means true, 1 means false and 2 means a usage or syntax error. "[" must end with
// "]", and that bracket is removed before parsing.
int Test(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "[") {
    if (rest.empty() || rest.back() != "]") {
      io.Err("bash: [: missing `]'\n");
      return 2;
    }
    rest.pop_back();
  }
  auto result = TestEval(sh, rest).Run();
  if (!result) {
    io.Err("bash: " + args[0] + ": syntax error\n");
    return 2;
  }
  return *result ? 0 : 1;
}

int True(Shell&, const std::vector<std::string>&, const Io&) { return 0; }
int False(Shell&, const std::vector<std::string>&, const Io&) { return 1; }

int Exit(Shell& sh, const std::vector<std::string>& args, const Io&) {
  // Only the low eight bits are kept: "exit 256" gives 0 and "exit -1" gives 255. A non-numeric
  // argument gives 0.
  int status = args.size() > 1 ? std::atoi(args[1].c_str()) & 0xff : 0;
  sh.RequestExit(status);
  return status;
}

std::string InterfaceBlock(const char* name, const std::string& mac, const char* address, int irq) {
  std::ostringstream s;
  // The column layout of classic ifconfig: the address sits 38 characters after the name.
  s << name << "      Link encap:Ethernet  HWaddr " << mac << "  \n"
    << "          inet addr:" << address << "  Bcast:192.168.1.255  Mask:255.255.255.0\n"
    << "          UP BROADCAST RUNNING MULTICAST  MTU:1500  Metric:1\n"
    << "          RX packets:184467 errors:0 dropped:0 overruns:0 frame:0\n"
    << "          TX packets:120355 errors:0 dropped:0 overruns:0 carrier:0\n"
    << "          collisions:0 txqueuelen:1000 \n"
    << "          RX bytes:201934887 (192.5 MiB)  TX bytes:15468210 (14.7 MiB)\n"
    << "          Interrupt:" << irq << " \n\n";
  return s.str();
}

// The optional first argument limits the output to one interface; eth1 is listed only when the
// wlan option is set.
int Ifconfig(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  const SimOptions& o = sh.appliance().options();
  std::string only = args.size() > 1 ? args[1] : "";
  std::string out;
  if (only.empty() || only == "eth0") out += InterfaceBlock("eth0", o.lanMac, "192.168.1.20", 17);
  if (o.wlan && (only.empty() || only == "eth1")) out += InterfaceBlock("eth1", o.wlanMac, "192.168.1.21", 18);
  if (only.empty() || only == "lo") {
    out += "lo        Link encap:Local Loopback  \n"
           "          inet addr:127.0.0.1  Mask:255.0.0.0\n"
           "          UP LOOPBACK RUNNING  MTU:16436  Metric:1\n"
           "          RX packets:412 errors:0 dropped:0 overruns:0 frame:0\n"
           "          TX packets:412 errors:0 dropped:0 overruns:0 carrier:0\n"
           "          collisions:0 txqueuelen:0 \n"
           "          RX bytes:33216 (32.4 KiB)  TX bytes:33216 (32.4 KiB)\n\n";
  }
  // Nothing was written when the name is unknown, or when it is eth1 and the wlan option is off.
  if (out.empty()) {
    io.Err(only + ": error fetching interface information: Device not found\n");
    return 1;
  }
  io.Out(out);
  return 0;
}

int Iwconfig(Shell& sh, const std::vector<std::string>&, const Io& io) {
  std::string out = "lo        no wireless extensions.\n\neth0      no wireless extensions.\n\n";
  if (sh.appliance().options().wlan) {
    out += "eth1      IEEE 802.11g  ESSID:\"hifidelio\"  \n"
           "          Mode:Managed  Frequency:2.437 GHz  Access Point: 00:0F:B5:12:34:56   \n"
           "          Bit Rate:54 Mb/s   Tx-Power=18 dBm   \n"
           "          Retry limit:7   RTS thr:off   Fragment thr:off\n"
           "          Link Quality=68/100  Signal level=-47 dBm  Noise level=-91 dBm\n"
           "          Rx invalid nwid:0  Rx invalid crypt:0  Rx invalid frag:0\n\n";
  }
  io.Out(out);
  return 0;
}

int Df(Shell&, const std::vector<std::string>&, const Io& io) {
  io.Out(
      "Filesystem           1k-blocks      Used Available Use% Mounted on\n"
      "/dev/hda1               489992    301876    162816  65% /\n"
      "/dev/hda2               979928    114732    815416  13% /data\n"
      "/dev/hda4           154817012  92174236  62642776  60% /audio\n"
      "tmpfs                    62512        52     62460   0% /tmp\n");
  return 0;
}

int Uname(Shell&, const std::vector<std::string>& args, const Io& io) {
  // Any argument at all selects the full line, so "uname -s" prints the same as "uname -a".
  io.Out(args.size() > 1 ? "Linux Hifidelio 2.4.25 #1 Tue Mar 7 12:00:00 CET 2006 ppc unknown\n" : "Linux\n");
  return 0;
}

int FidelioInit(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  std::string action = args.size() > 1 ? args[1] : "";
  Appliance& a = sh.appliance();
  // For restart the stop step runs before the start step, so both messages are printed and the
  // software ends up running.
  if (action == "stop" || action == "restart") {
    io.Out("Stopping Fidelio server: pizarro dacapo.\n");
    a.SetSoftwareRunning(false);
  }
  if (action == "start" || action == "restart") {
    io.Out("Starting Fidelio server: pizarro dacapo.\n");
    a.SetSoftwareRunning(true);
  }
  if (action == "status") {
    io.Out(a.SoftwareRunning() ? "pizarro is running\n" : "pizarro is stopped\n");
  } else if (action != "stop" && action != "start" && action != "restart") {
    io.Err("Usage: /etc/init.d/fidelio {start|stop|restart|status}\n");
    return 1;
  }
  return 0;
}

int Reboot(Shell& sh, const std::vector<std::string>&, const Io& io) {
  io.Out("\nBroadcast message from root (pts/0):\n\nThe system is going down for reboot NOW!\n");
  sh.terminal().PowerDown();
  return 0;
}

// Only the presence of an operand is checked and its time value is ignored; -r changes the message
// but, like -h, still powers the terminal down.
int Shutdown(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  if (a.operands.empty()) {
    io.Err("Usage: shutdown [-h | -r] time\n");
    return 1;
  }
  io.Out(std::string("\nBroadcast message from root (pts/0):\n\nThe system is going down for ") +
         (a.Has('r') ? "reboot" : "system halt") + " NOW!\n");
  sh.terminal().PowerDown();
  return 0;
}

int Halt(Shell& sh, const std::vector<std::string>&, const Io& io) {
  io.Out("\nBroadcast message from root (pts/0):\n\nThe system is going down for system halt NOW!\n");
  sh.terminal().PowerDown();
  return 0;
}

// With no operand it returns 0 at once. With "-c" and a script it runs that string under the name
// in args[0], with no positional arguments.
int Bash(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  if (args.size() < 2) return 0;
  // "-c" with no script after it is not special and is then looked up as a file named "-c".
  if (args[1] == "-c" && args.size() > 2) return sh.RunScript(args[2], args[0], {}, io);
  const std::string& file = args[1];
  auto res = sh.Resolve(file);
  struct stat st {};
  if (!res || ::stat(sh.Host(*res).c_str(), &st) != 0) {
    io.Err(args[0] + ": " + file + ": No such file or directory\n");
    return 127;
  }
  // The standby check comes after the existence check but before the directory, size and binary
  // checks.
  if (*res == kStandbyProgram) {
    io.Out("Standby wird aktiviert.\n");
    sh.terminal().PowerDown();
    return 0;
  }
  if (S_ISDIR(st.st_mode)) {
    io.Err(args[0] + ": " + file + ": Is a directory\n");
    return 126;
  }
  // 127 is used for a missing file and 126 for a file that exists but cannot be run, following
  // shell conventions.
  if (static_cast<std::size_t>(st.st_size) > kMaxScriptBytes) {
    io.Err(args[0] + ": " + file + ": script too large\n");
    return 126;
  }
  std::ifstream in(sh.Host(*res), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Any NUL byte marks the file as binary, and the whole file is read before this check is made.
  if (text.find('\0') != std::string::npos) {
    io.Err(args[0] + ": " + file + ": cannot execute binary file\n");
    return 126;
  }
  // Arguments after the file name become the script's positional parameters.
  return sh.RunScript(text, file, std::vector<std::string>(args.begin() + 2, args.end()), io);
}

int Sleep(Shell& sh, const std::vector<std::string>& args, const Io&) {
  // Short waits only; Ctrl-C ends them like on the appliance.
  int ms = std::clamp(static_cast<int>(std::atof(args.size() > 1 ? args[1].c_str() : "0") * 1000), 0, 10000);
  // Pending output is flushed first so that it appears before the pause; an interrupted wait
  // returns 130.
  sh.terminal().Flush();
  return sh.terminal().WaitInterrupt(ms) ? 130 : 0;
}

}  // namespace

// The table is built on first use and lives until the program exits. Aliases share a handler:
// "sync" is "true", "logout" is "exit", "poweroff" is "halt" and "sh" is "bash".
const std::vector<CommandEntry>& SystemCommands() {
  static const std::vector<CommandEntry> table = {
      {"cd", Cd},
      {"pwd", Pwd},
      {"echo", Echo},
      {"test", Test},
      {"[", Test},
      {"true", True},
      {"false", False},
      {"sync", True},
      {"exit", Exit},
      {"logout", Exit},
      {"ifconfig", Ifconfig},
      {"iwconfig", Iwconfig},
      {"df", Df},
      {"uname", Uname},
      {"/etc/init.d/fidelio", FidelioInit},
      {"reboot", Reboot},
      {"shutdown", Shutdown},
      {"halt", Halt},
      {"poweroff", Halt},
      {"bash", Bash},
      {"sh", Bash},
      {"sleep", Sleep},
  };
  return table;
}

const CommandEntry* FindCommand(std::string_view name) {
  // The tables are searched in order, file commands first, and the first entry whose name matches
  // wins, so an earlier table hides a later entry with the same name; if no entry matches, nullptr
  // is returned.
  for (const auto* table : {&FileCommands(), &SystemCommands(), &ArchiveCommands()}) {
    for (const auto& entry : *table) {
      if (entry.name == name) return &entry;
    }
  }
  return nullptr;
}

}  // namespace velmora::sim
