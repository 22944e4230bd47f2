/*
 * Serves a scripted telnet dialogue on a loopback TCP port for the device tests. The constructor
 * binds a listener to a port the kernel picks and starts a thread in Serve. Serve accepts one
 * connection at a time and runs Talk on it: first the login steps in order, then a shell loop that
 * reads lines and writes replies from the table. Every received byte is appended to received_
 * under mutex_, which the test thread reads through Received, Lines and WaitFor; lineStart_ marks
 * how much Expect steps and shell lines have consumed. The destructor sets stop_, which the
 * waiting loops recheck between short polls, then joins the thread.
 */
#include "scripted_telnet_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace velmora::test {
namespace {

using Clock = std::chrono::steady_clock;

void WriteAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a send to a closed client from raising SIGPIPE. On an error or a
    // zero-length send, the rest of the bytes is dropped without notice.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

std::vector<PeerStep> ScriptedTelnetPeer::ClassicLogin(const std::string& user, const std::string& password,
                                                       const std::string& host) {
  // The peer speaks first, with two segments of requests, each followed by an Expect for part of
  // the program's answer. An Expect matches anywhere in the unconsumed bytes, so other answers
  // around it are accepted.
  return {PeerStep::Send("\xFF\xFD\x18\xFF\xFD\x20\xFF\xFD\x23\xFF\xFD\x27"),
          PeerStep::Expect("\xFF\xFC\x27"),
          PeerStep::Send("\xFF\xFD\x1F\xFF\xFB\x05\xFF\xFD\x21"),
          PeerStep::Expect("\xFF\xFC\x21"),
          PeerStep::Send("\r\nhifidelio login: "),
          PeerStep::Expect(user + "\n"),
          PeerStep::Send("Password: "),
          PeerStep::Expect(password + "\n"),
          PeerStep::Send("\r\n"),
          PeerStep::Pause(20),
          PeerStep::Send(host + ":~# ")};
}

std::vector<PeerStep> ScriptedTelnetPeer::FullLogin(const std::string& user, const std::string& password) {
  auto steps = ClassicLogin(user, password);
  auto rest = AfterFirstPrompt();
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

std::string ScriptedTelnetPeer::Ifconfig(const std::string& lanMac, const std::string& wlanMac) {
  std::string out = "eth0      Link encap:Ethernet  HWaddr " + lanMac +
                    "  \r\n          inet addr:192.168.1.1  Bcast:192.168.1.255  Mask:255.255.255.0\r\n";
  if (!wlanMac.empty())
    out += "eth1      Link encap:Ethernet  HWaddr " + wlanMac + "  \r\n          UP BROADCAST MULTICAST\r\n";
  return out + "lo        Link encap:Local Loopback  \r\n";
}

std::vector<PeerStep> ScriptedTelnetPeer::AfterFirstPrompt(const std::string& host, const std::string& version,
                                                           const std::string& ifconfig) {
  const std::string listing = ifconfig.empty() ? Ifconfig("00:11:22:33:44:55", "00:11:22:33:44:66") : ifconfig;
  return {PeerStep::Expect("more /VERSION\n"), PeerStep::Send("more /VERSION\r\n"), PeerStep::Pause(20),
          PeerStep::Send(version + "\r\n" + host + ":~# "),
          PeerStep::Expect("ifconfig\n"),     PeerStep::Send("ifconfig\r\n"),      PeerStep::Pause(20),
          PeerStep::Send(listing + host + ":~# "),
          PeerStep::Expect("cd /audio/import/\n"), PeerStep::Send("cd /audio/import/\r\n" + host + ":/audio/import# ")};
}

ScriptedTelnetPeer::ScriptedTelnetPeer(std::vector<PeerStep> login, Replies replies, std::string host)
    : login_(std::move(login)), replies_(std::move(replies)), host_(std::move(host)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Port 0 in the zeroed address lets the kernel choose a free port, which getsockname reads back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0)
    throw std::runtime_error("scripted telnet peer: cannot listen");
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // The thread starts only once listenFd_ is listening and port_ is known.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedTelnetPeer::~ScriptedTelnetPeer() {
  // stop_ is set before join. Serve and the waits inside Talk recheck it every 5 to 20 ms, so join
  // returns soon, though a reply sequence already being written finishes its sleeps first.
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
}

void ScriptedTelnetPeer::Serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms timeout keeps the loop rechecking stop_ while no client connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
      std::lock_guard lock(mutex_);
      // Each new connection starts a fresh record, so Received and Lines describe only the current
      // or last connection.
      received_.clear();
      lines_.clear();
      lineStart_ = 0;
    }
    Talk(fd);
    ::close(fd);
  }
}

void ScriptedTelnetPeer::Note(const char* data, size_t n) {
  std::lock_guard lock(mutex_);
  received_.append(data, n);
}

bool ScriptedTelnetPeer::WaitReceived(int fd, const std::string& text, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // Searching from lineStart_ and moving it past the match makes an Expect consume its text. A
      // later Expect for the same bytes then needs a new copy, and ReadLine starts after the last
      // match.
      size_t at = received_.find(text, lineStart_);
      if (at != std::string::npos) {
        lineStart_ = at + text.size();
        return true;
      }
    }
    // Gives up on stop or at the deadline; below, also when the client closes or recv fails. Talk
    // then ends the connection.
    if (stop_ || Clock::now() > deadline) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[1024];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    Note(buf, static_cast<size_t>(n));
  }
}

bool ScriptedTelnetPeer::ReadLine(int fd, std::string& line) {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // A line ends at a newline, which is dropped, or at byte 0x03, which is kept in the line.
      // For example, received "ls\n" yields "ls".
      size_t nl = received_.find_first_of("\n\x03", lineStart_);
      if (nl != std::string::npos) {
        line = received_.substr(lineStart_, nl - lineStart_ + (received_[nl] == '\x03' ? 1 : 0));
        lineStart_ = nl + 1;
        lines_.push_back(line);
        return true;
      }
    }
    if (stop_) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[1024];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    Note(buf, static_cast<size_t>(n));
  }
}

void ScriptedTelnetPeer::Talk(int fd) {
  for (const auto& step : login_) {
    switch (step.kind) {
      case PeerStep::Kind::Send: WriteAll(fd, step.bytes); break;
      case PeerStep::Kind::Expect:
        // An expected text that has not arrived within 15 s ends the dialogue, and Serve closes
        // the socket.
        if (!WaitReceived(fd, step.bytes, 15000)) return;
        break;
      case PeerStep::Kind::HangUp: return;
      case PeerStep::Kind::Pause:
        for (auto end = Clock::now() + std::chrono::milliseconds(step.ms); !stop_ && Clock::now() < end;)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        break;
    }
  }
  std::string dir = "/audio/import";
  std::string line;
  while (ReadLine(fd, line)) {
    // The prompt is rebuilt for each line from host_ and dir, e.g. "hifidelio:/audio/import# ".
    // Every kPrompt entry is replaced by this text.
    const std::string prompt = host_ + ":" + dir + "# ";
    auto reply = replies_.find(line);
    // An unlisted line gets its echo and the prompt in a single write.
    if (reply == replies_.end()) {
      WriteAll(fd, line + "\r\n" + prompt);
      continue;
    }
    for (const auto& write : reply->second) {
      // The markers are compared by content through std::string's operator==, so a write counts as
      // a marker only when it equals the marker text exactly.
      if (write == kHangUp) return;
      if (write == kPause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        continue;
      }
      WriteAll(fd, write == kPrompt ? prompt : write);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
}

std::string ScriptedTelnetPeer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> ScriptedTelnetPeer::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool ScriptedTelnetPeer::WaitFor(const std::string& text, int ms) const {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < deadline) {
    // Searches all of received_, not just the unconsumed part, polling every 5 ms through
    // Received, which copies the buffer under the lock.
    if (Received().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace velmora::test
