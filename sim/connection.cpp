/*
 * Serves one telnet client on its own thread. Run sends option requests round by round and waits
 * for every awaited answer, then runs the login, then either the shell dialogue or a silent idle
 * read. All input goes through Pump, which feeds received bytes to the decoder: option commands
 * come back to OnOption, and typed characters collect in typed_, where ReadLine and WaitInterrupt
 * find lines and Ctrl-C. Shell output collects in pending_ and is sent by Flush or the dialogue
 * through SendShell, using the faults read for the current line. closed_ is shared with Shutdown
 * on the server thread and stops every send and read loop.
 */
#include "connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmora::sim {
namespace {

using namespace telnet;

// ReadLine's limit for unended input: once typed_ grows past 64 KiB without a line end or Ctrl-C,
// the bytes are discarded rather than kept.
constexpr std::size_t kMaxLine = 64 * 1024;
// After the third failed attempt Login returns false and Run closes the connection.
constexpr int kMaxLoginAttempts = 3;

// The first segment of both modes holds DO TERMINAL-TYPE, DO TERMINAL-SPEED,
// DO X-DISPLAY-LOCATION and DO NEW-ENVIRON; a current daemon adds more.
struct Request {
  std::uint8_t command;
  std::uint8_t option;
  // Only awaited requests go into awaiting_, so AwaitAnswers does not block on an answer that
  // never comes.
  bool awaited;  // the classic daemon does not wait for an answer to its WILL STATUS
};
// All requests of one round go out in a single send; the next round starts only after each awaited
// answer has arrived. The classic first round is 4 triples, or 12 bytes.
const std::vector<std::vector<Request>> kClassicRounds = {
    {{kDo, 0x18, true}, {kDo, 0x20, true}, {kDo, 0x23, true}, {kDo, 0x27, true}},
    {{kDo, 0x1F, true}, {kWill, 0x05, false}, {kDo, 0x21, true}},
};
const std::vector<std::vector<Request>> kModernRounds = {
    {{kDo, 0x18, true}, {kDo, 0x20, true}, {kDo, 0x23, true}, {kDo, 0x27, true},
     {kWill, 0x25, true}, {kWill, 0x26, true}, {kDo, 0x24, true}},
    {{kDo, 0x1F, true}, {kWill, 0x05, true}, {kDo, 0x21, true}},
    {{kDo, 0x06, true}, {kDo, 0x00, true}},
};

}  // namespace

// The decoder hands every option command it parses to OnOption. The negotiation mode is fixed here
// for the life of the connection.
Connection::Connection(int fd, int stopFd, Appliance& appliance, ConnectionHost& host)
    : fd_(fd),
      stopFd_(stopFd),
      appliance_(appliance),
      host_(host),
      decoder_([this](std::uint8_t c, std::uint8_t o) { OnOption(c, o); }),
      modern_(appliance.options().negotiation == Negotiation::Modern) {}

// The descriptor is closed only here, so Run can still use fd_ after Shutdown has been called.
Connection::~Connection() { ::close(fd_); }

void Connection::Shutdown() {
  // closed_ is set before the socket is shut down, so send and read loops stop. The shutdown also
  // wakes a poll or recv that is blocked on the socket.
  closed_ = true;
  ::shutdown(fd_, SHUT_RDWR);
}

void Connection::Run() {
  // Each stage runs only if the previous one succeeded. done_ is set last, once the socket is shut
  // down, so the server can tell the thread has finished with the object.
  if (Negotiate() && Login()) {
    if (host_.CurrentFaults().silentAfterLogin) {
      Idle();
    } else {
      ShellDialogue();
    }
  }
  ::shutdown(fd_, SHUT_RDWR);
  done_ = true;
}

bool Connection::Negotiate() {
  for (const auto& round : modern_ ? kModernRounds : kClassicRounds) {
    std::string bytes;
    for (const auto& r : round) {
      // Each request is the three bytes IAC, command, option.
      bytes += {static_cast<char>(kIac), static_cast<char>(r.command), static_cast<char>(r.option)};
      if (r.awaited) awaiting_.insert({r.command, r.option});
    }
    SendRaw(bytes);
    if (!AwaitAnswers()) return false;
  }
  return true;
}

// No timeout applies here: a client that never answers holds the connection until it closes or the
// server stops.
bool Connection::AwaitAnswers() {
  while (!awaiting_.empty()) {
    if (!Pump(-1)) return false;
  }
  return true;
}

// Answers are matched by option. WILL or WONT answers our DO, and DO or DONT answers our WILL.
// erase counts a request only while it is outstanding, so a repeated answer falls through. For
// example, an unasked DO 1 gets WONT 1 once; a second DO 1 gets nothing. An unasked DONT or WONT
// is ignored.
void Connection::OnOption(std::uint8_t command, std::uint8_t option) {
  // An answer to one of our requests?
  if ((command == kWill || command == kWont) && awaiting_.erase({kDo, option})) return;
  if ((command == kDo || command == kDont) && awaiting_.erase({kWill, option})) return;
  // A request of the client: refuse it, once per option.
  if (command == kDo || command == kWill) {
    if (!refused_.insert({command, option}).second) return;
    std::uint8_t reply = command == kDo ? kWont : kDont;
    SendRaw(std::string{static_cast<char>(kIac), static_cast<char>(reply), static_cast<char>(option)});
  }
}

bool Connection::Login() {
  const SimOptions& o = appliance_.options();
  const std::string loginPrompt =
      modern_ ? "\n" + o.hostName + " (simulated appliance)\n\n\r" + o.hostName + " login: " : o.hostName + " login: ";
  SendText(loginPrompt);
  for (int attempt = 0; attempt < kMaxLoginAttempts; ++attempt) {
    std::string user, password;
    bool interrupted = false;
    // Ctrl-C while typing the user name just starts reading the name again. An interrupted
    // password, by contrast, counts as a failed attempt.
    do {
      if (!ReadLine(&user, &interrupted)) return false;
    } while (interrupted);
    SendText(user + "\nPassword: ");
    if (!ReadLine(&password, &interrupted)) return false;
    // Faults are read again on each attempt, so a change made by the server takes effect at the
    // next try.
    const Faults faults = host_.CurrentFaults();
    if (!interrupted && !faults.refusePassword && user == o.user && password == host_.Password()) {
      host_.OnLogin();
      if (faults.silentAfterLogin) return true;
      // Classic: the first prompt comes alone; modern: after a banner.
      Shell probe(appliance_, *this, o.user == "root" ? "/root" : "/home/" + o.user);
      SendText(modern_ ? "\nLast login: Mon Jan  8 09:15:02 2024 from 127.0.0.1\n\n" + probe.Prompt()
                       : probe.Prompt());
      return true;
    }
    SendText("\nLogin incorrect\n" + loginPrompt);
  }
  return false;
}

void Connection::ShellDialogue() {
  const SimOptions& o = appliance_.options();
  std::string home = o.user == "root" ? "/root" : "/home/" + o.user;
  Shell shell(appliance_, *this, home);
  int lines = 0;
  while (!poweredDown_ && !loggedOut_) {
    std::string line;
    bool interrupted = false;
    if (!ReadLine(&line, &interrupted)) return;
    // These faults are kept in a member so that Flush, called while the command runs, sends with
    // the same faults as the rest of this line.
    lineFaults_ = host_.CurrentFaults();
    const Faults& f = lineFaults_;
    if (interrupted) {
      SendShell("^C\n" + shell.Prompt(), f);
      continue;
    }
    ++lines;
    // A negative count turns this off. With a count of 2, the third line drops the connection:
    // before its echo, or, with dropMidOutput, after half of its output. For example, 40 bytes of
    // output and prompt are cut to 20.
    const bool drop = f.dropAfterCommands >= 0 && lines > f.dropAfterCommands;
    if (drop && !f.dropMidOutput) return;
    SendShell(line + "\n", f);
    // The pause comes only after a non-empty line, between the echo and the output.
    if (!line.empty() && o.echoGapMs > 0 && !Wait(o.echoGapMs)) return;
    pending_.clear();
    // Write appends to pending_, and Flush may already have sent part of it while the command ran.
    // Only what is left is sent here.
    shell.RunLine(line);
    std::string answer = std::move(pending_);
    pending_.clear();
    if (loggedOut_) {
      SendShell(answer + "logout\n", f);
      return;
    }
    const std::string prompt = shell.Prompt();
    if (drop) {
      std::string whole = answer + prompt;
      SendShell(whole.substr(0, whole.size() / 2), f);
      return;
    }
    // For example, with the answer "a\nb\n" this sends "a\n", the prompt and a newline, then "b\n"
    // and the prompt. With no newline in the answer, cut is 0 and the prompt line comes first.
    if (f.promptInOutputAfter >= 0 && lines > f.promptInOutputAfter) {
      // The prompt text inside the output, as a log line that contains it would show.
      std::size_t cut = answer.find('\n');
      cut = cut == std::string::npos ? 0 : cut + 1;
      SendShell(answer.substr(0, cut) + prompt + "\n", f);
      if (o.echoGapMs > 0 && !Wait(o.echoGapMs)) return;
      answer.erase(0, cut);
    }
    SendShell(answer + prompt, f);
  }
  // After a power-down the host is told first; the client is then read and ignored until it
  // disconnects.
  if (poweredDown_) {
    host_.OnPowerDown();
    Idle();
  }
}

void Connection::Idle() {
  while (Pump(-1)) typed_.clear();
}

void Connection::Flush() {
  if (pending_.empty()) return;
  std::string text = std::move(pending_);
  pending_.clear();
  SendShell(text, lineFaults_);
}

// Pump is called once, so input that holds no Ctrl-C returns false before ms has passed. An ended
// connection counts as an interrupt, which makes a long-running command stop.
bool Connection::WaitInterrupt(int ms) {
  auto found = [&] {
    auto pos = typed_.find(kInterrupt);
    if (pos == std::string::npos) return false;
    typed_.erase(0, pos + 1);  // Ctrl-C drops what was typed ahead of it
    return true;
  };
  if (found()) return true;
  if (!Pump(ms)) return true;
  return found();
}

// Returns true on EINTR and on timeout, so callers just call it again. A readable stop descriptor
// or a receive of 0 or less ends the connection. closed_ is checked after Feed because an option
// reply sent from OnOption can fail.
bool Connection::Pump(int timeoutMs) {
  if (closed_) return false;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  int n = ::poll(fds, 2, timeoutMs);
  if (n < 0) return errno == EINTR;
  if (fds[1].revents) {
    closed_ = true;
    return false;
  }
  if (n == 0) return true;
  char buffer[4096];
  ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
  if (got <= 0) {
    closed_ = true;
    return false;
  }
  decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), &typed_);
  return !closed_;
}

// The line ends at the first newline or Ctrl-C. DEL and backspace remove the character before
// them, and NUL bytes are skipped, so "ab\x7fc\n" gives "ac".
bool Connection::ReadLine(std::string* line, bool* interrupted) {
  while (true) {
    std::size_t end = typed_.find_first_of(std::string_view("\n\x03", 2));
    if (end != std::string::npos) {
      *interrupted = typed_[end] == kInterrupt;
      line->clear();
      for (std::size_t i = 0; i < end; ++i) {
        char c = typed_[i];
        if (c == '\x7f' || c == '\b') {
          if (!line->empty()) line->pop_back();
        } else if (c != '\0') {
          line->push_back(c);
        }
      }
      typed_.erase(0, end + 1);
      // Any text after a discarded over-long part is dropped too; the whole line reaches the
      // caller as empty.
      if (overlong_) {
        overlong_ = false;
        line->clear();  // the end of an over-long line: the shell sees an empty line
      }
      return true;
    }
    if (typed_.size() > kMaxLine) {
      typed_.clear();  // an endless line is dropped up to its end, not stored
      overlong_ = true;
    }
    if (!Pump(-1)) return false;
  }
}

// poll returns 0 only when the time runs out, so a readable stop descriptor or an error gives
// false.
bool Connection::Wait(int ms) {
  pollfd fd{stopFd_, POLLIN, 0};
  return ::poll(&fd, 1, ms) == 0;
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A partial send loops on the rest, and any
// failure marks the connection closed.
void Connection::SendRaw(std::string_view bytes) {
  while (!bytes.empty() && !closed_) {
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      closed_ = true;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Connection::SendText(std::string_view text) { SendRaw(ToWire(text, modern_)); }

// The wire form is split into splitBytes pieces, with a delay before each one. For example, 10
// bytes split by 4 go out as 4, 4 and 2 bytes after three delays. A stopping server ends the loop
// early.
void Connection::SendShell(std::string_view text, const Faults& faults) {
  std::string wire = ToWire(text, modern_);
  std::string_view rest = wire;
  const std::size_t piece = faults.splitBytes > 0 ? faults.splitBytes : rest.size();
  while (!rest.empty() && !closed_) {
    if (faults.delayMs > 0 && !Wait(faults.delayMs)) return;
    std::size_t n = std::min(piece, rest.size());
    SendRaw(rest.substr(0, n));
    rest.remove_prefix(n);
  }
}

}  // namespace velmora::sim
