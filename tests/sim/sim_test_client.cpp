/*
 * A blocking TCP client that talks to the simulator over loopback and drives it the way a telnet
 * user would. Chunk is the only place that receives; ReadUntil, ReadFor, WaitClosed, Login and Run
 * each loop over it against a deadline taken from a monotonic clock. closed_ is set once a receive
 * returns zero or an error, and every read loop stops on it. Login has to succeed before Run is
 * useful, since Run waits for a shell prompt. SimFixture fills a fresh temporary root and starts a
 * Simulator on it.
 */
#include "sim_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace velmora::sim::test {
namespace {

// steady_clock keeps deadlines from jumping when the wall clock changes.
long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Only CR directly before LF is dropped; a lone CR stays, so "a\r\nb\r" becomes "a\nb\r".
std::string WithoutCr(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

Client::Client(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // The socket is closed before throwing, because a destructor never runs for an object whose
  // constructor threw.
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot connect to the simulator");
  }
}

Client::~Client() { ::close(fd_); }

void Client::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; short sends loop,
    // and a failed send just ends the loop.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string Client::Chunk(int timeoutMs) {
  if (closed_) return {};
  pollfd p{fd_, POLLIN, 0};
  // A timeout or poll error returns empty without marking closed; only a receive of zero or less
  // sets closed_.
  if (::poll(&p, 1, timeoutMs) <= 0) return {};
  char buffer[1024];
  ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) {
    closed_ = true;
    return {};
  }
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string Client::ReadUntil(std::string_view pattern, int timeoutMs) {
  std::string text;
  long end = NowMs() + timeoutMs;
  // The pattern is searched only in text read by this call, and bytes after it in the same chunk
  // are returned too, not kept for the next read.
  while (text.find(pattern) == std::string::npos && !closed_) {
    long left = end - NowMs();
    if (left <= 0) break;
    text += Chunk(static_cast<int>(left));
  }
  return text;
}

std::string Client::ReadFor(int ms) {
  std::string text;
  long end = NowMs() + ms;
  while (!closed_) {
    long left = end - NowMs();
    if (left <= 0) break;
    text += Chunk(static_cast<int>(left));
  }
  return text;
}

bool Client::WaitClosed(int timeoutMs) {
  long end = NowMs() + timeoutMs;
  while (!closed_ && NowMs() < end) Chunk(static_cast<int>(end - NowMs()));
  return closed_;
}

bool Client::Login(const std::string& user, const std::string& password, int promptTimeoutMs) {
  ReadUntil(kClassicRound1);
  Send(kReply1);
  ReadUntil(kClassicRound2);
  Send(kReply2);
  ReadUntil("login:");
  Send(user + "\n");
  ReadUntil("Password:");
  Send(password + "\n");
  std::string text;
  long end = NowMs() + promptTimeoutMs;
  // Stops early on "Login incorrect" and succeeds as soon as "~# " appears anywhere in what came.
  while (!closed_ && NowMs() < end && text.find("Login incorrect") == std::string::npos) {
    text += Chunk(static_cast<int>(end - NowMs()));
    if (text.find("~# ") != std::string::npos) return true;
  }
  return false;
}

std::string Client::Run(const std::string& line, int timeoutMs) {
  Send(line + "\n");
  // The shell echoes the typed line followed by CR LF, which is removed below.
  std::string echo = line + "\r\n";
  std::string text;
  long end = NowMs() + timeoutMs;
  // The answer ends with a prompt: "<host>:<dir># " at the end of what came.
  while (!closed_ && NowMs() < end) {
    text += Chunk(static_cast<int>(end - NowMs()));
    // A prompt is text ending in "# " whose last ':' lies on the final line; requiring more than
    // the echo keeps the echo alone from matching, as in
    // "pwd\r\n/audio/import\r\nHifidelio:/audio/import# ".
    if (text.size() >= echo.size() + 2 && text.compare(text.size() - 2, 2, "# ") == 0 &&
        text.rfind(':') != std::string::npos && text.rfind(':') > text.rfind('\n') + 0) {
      break;
    }
  }
  if (text.compare(0, echo.size(), echo) == 0) text.erase(0, echo.size());
  auto lastLine = text.rfind('\n');
  // Everything after the last newline, the prompt, is cut; the example above leaves
  // "/audio/import\r\n", then "/audio/import\n".
  text.erase(lastLine == std::string::npos ? 0 : lastLine + 1);
  return WithoutCr(text);
}

// Short timings keep reboot and log tests quick; the 20 ms log interval is what the tail test's 60
// ms wait counts on.
SimOptions FastOptions() {
  SimOptions o;
  o.password = "secret";
  o.echoGapMs = 2;
  o.rebootCloseMs = 20;
  o.rebootRefuseMs = 150;
  o.logIntervalMs = 20;
  return o;
}

SimFixture::SimFixture(SimOptions options) {
  // The root is filled before the simulator starts on it.
  InitRoot(dir_.path());
  options.root = dir_.path();
  sim_ = std::make_unique<Simulator>(options);
}

std::unique_ptr<Client> SimFixture::LoggedIn() {
  auto c = std::make_unique<Client>(sim_->port());
  // Null on failed login; the client's socket closes as the pointer drops.
  if (!c->Login(sim_->user(), sim_->password())) return nullptr;
  return c;
}

}  // namespace velmora::sim::test
