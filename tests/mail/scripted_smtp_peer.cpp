#include "scripted_smtp_peer.h"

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

constexpr int kIdleLimitMs = 5000;  // a client that says nothing for this long is gone

}  // namespace

// Answers every step with a success code, so a test can replace just the one entry it cares about.
ScriptedSmtpPeer::Script ScriptedSmtpPeer::AcceptAll() {
  return {
      {"GREETING", {"220 peer ready\r\n"}},
      {"EHLO", {"250-peer\r\n250 AUTH LOGIN\r\n"}},
      {"AUTH", {"334 VXNlcm5hbWU6\r\n"}},
      {"USER", {"334 UGFzc3dvcmQ6\r\n"}},
      {"PASS", {"235 accepted\r\n"}},
      {"MAIL", {"250 ok\r\n"}},
      {"RCPT", {"250 ok\r\n"}},
      {"DATA", {"354 go ahead\r\n"}},
      {".", {"250 queued\r\n"}},
      {"QUIT", {"221 bye\r\n"}},
  };
}

ScriptedSmtpPeer::ScriptedSmtpPeer(Script script) : script_(std::move(script)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  // sa leaves the port at zero, so bind takes any free port and getsockname reads the chosen one
  // back into sa; a failure at any of the four calls throws.
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      ::listen(listenFd_, 4) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    throw std::runtime_error("scripted peer: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(sa.sin_port);
  // The thread starts only after listenFd_ and port_ are set, because Serve reads the descriptor
  // at once.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedSmtpPeer::~ScriptedSmtpPeer() {
  // Serve checks stop_ only when its poll finds no pending connection, so this join also waits for
  // a Talk in progress, which can last up to kIdleLimitMs of client silence.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
}

std::vector<std::string> ScriptedSmtpPeer::Received() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return received_;
}

void ScriptedSmtpPeer::Serve() {
  for (;;) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms wait bounds how long a stop request goes unseen while the peer is idle.
    if (::poll(&p, 1, 50) <= 0) {
      if (stop_) break;  // only once no connection is waiting
      continue;
    }
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Talk(fd);
    ::close(fd);
  }
}

bool ScriptedSmtpPeer::Reply(int fd, const std::string& key) {
  auto it = script_.find(key);
  // A key that is not in the script sends nothing and keeps the connection open.
  if (it == script_.end()) return true;
  bool first = true;
  for (const auto& write : it->second) {
    // kHangUp can sit anywhere in the list; writes before it have already been sent, and Talk then
    // closes the socket.
    if (write == kHangUp) return false;
    // The pause lets each write arrive as a receive of its own.
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(60));
    first = false;
    [[maybe_unused]] auto n = ::send(fd, write.data(), write.size(), MSG_NOSIGNAL);
  }
  return true;
}

void ScriptedSmtpPeer::Talk(int fd) {
  std::string all;
  std::string line;
  std::string expecting;  // "USER" and "PASS" follow AUTH LOGIN
  bool inData = false;
  bool talking = Reply(fd, "GREETING");
  while (talking) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kIdleLimitMs) <= 0) break;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
    for (ssize_t i = 0; i < n; ++i) {
      line += buf[i];
      if (buf[i] != '\n') continue;
      // The key text stops at the first CR or LF, so lines ending in CRLF and in a bare LF both
      // match.
      std::string text = line.substr(0, line.find_first_of("\r\n"));
      line.clear();
      std::string key;
      if (inData) {
        // Inside DATA only a lone dot ends the message; a dot-doubled ".." line gets no reply.
        if (text != ".") continue;
        inData = false;
        key = ".";
      } else if (!expecting.empty()) {
        key = expecting;
        // The two lines after AUTH become USER and then PASS whatever they contain, and the third
        // line is read as a command again.
        expecting = key == "USER" ? "PASS" : "";
      } else {
        // Commands are keyed by their first four characters, so "MAIL FROM:<a>" gives "MAIL" and
        // "EHLO x" gives "EHLO".
        key = text.substr(0, 4);
        if (key == "AUTH") expecting = "USER";
        if (key == "DATA") inData = true;
      }
      // After a hang-up, the rest of this receive buffer is dropped and the outer loop ends.
      if (!(talking = Reply(fd, key))) break;
    }
  }
  // The bytes are recorded whether the connection ended by timeout, end of stream or hang-up.
  std::lock_guard lock(mutex_);
  received_.push_back(std::move(all));
}

}  // namespace velmora::test
