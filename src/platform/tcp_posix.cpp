/*
 * Implements the TCP interface on POSIX sockets: PosixConnector resolves an IPv4 address, connects
 * a non-blocking socket within a time-out, sets keep-alive and no-delay options, and hands the
 * descriptor to a PosixConnection, which owns it until Close or destruction. The socket stays
 * non-blocking, so Send and Receive wait with poll and treat EAGAIN as a cue to wait or to report
 * no data. Receive waits on the socket and, when the stop token can be signalled, also on an
 * eventfd that StopWake writes on a stop request, so a request cuts the wait short.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <functional>
#include <optional>

#include "platform/tcp.h"

namespace velmora {
namespace {

// Wakes a poll() when a stop is requested.
class StopWake {
 public:
  // Without a stoppable token no descriptor is made and fd() stays -1, so Receive polls the socket
  // alone.
  explicit StopWake(std::stop_token stop) {
    if (!stop.stop_possible()) return;
    fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0) return;
    // If a stop was already requested, the callback runs here at once, so the eventfd is readable
    // before the first poll.
    callback_.emplace(stop, [fd = fd_] {
      std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
    });
  }
  ~StopWake() {
    // The callback goes before the descriptor closes; destroying a stop_callback waits for a
    // running callback to finish, so it cannot write to a closed descriptor.
    callback_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::optional<std::stop_callback<std::function<void()>>> callback_;
};

class PosixConnection final : public TcpConnection {
 public:
  explicit PosixConnection(int fd) : fd_(fd) {}
  ~PosixConnection() override { Close(); }

  bool Send(std::string_view bytes) override {
    if (fd_ < 0) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
      // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd_, POLLOUT, 0};
        // A full send buffer gets up to ten seconds to drain; a time-out or poll error ends the
        // send as failed, possibly after part of the bytes went out.
        if (::poll(&p, 1, 10000) <= 0) return false;
        continue;
      }
      return false;
    }
    return true;
  }

  ReceiveResult Receive(size_t maxBytes, int timeoutMs, std::stop_token stop) override {
    if (fd_ < 0) return {ReceiveResult::Status::Closed, {}};
    StopWake wake(stop);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake.fd(), POLLIN, 0}};
    // With no eventfd only the socket entry is polled.
    const nfds_t count = wake.fd() >= 0 ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (stop.stop_requested()) return {};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The wait is recomputed from the fixed deadline on each pass, so an EINTR retry does not
      // extend it: for 500 ms with an interrupt after 200, the next poll waits about 300. A
      // time-out of 0 or less only looks.
      int wait = timeoutMs <= 0 ? 0 : static_cast<int>(std::max<long long>(0, left.count()));
      int r = ::poll(fds, count, wait);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return {ReceiveResult::Status::Closed, {}};
      if (r == 0) return {};
      // The stop check comes before the data check, so a stop wins even when data is ready too.
      if (count == 2 && (fds[1].revents & POLLIN)) return {};
      // Hang-up and error also leave the wait so that recv can report Closed.
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) break;
    }
    std::string buf(maxBytes, '\0');
    for (;;) {
      ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
      if (n > 0) {
        buf.resize(static_cast<size_t>(n));
        return {ReceiveResult::Status::Data, std::move(buf)};
      }
      if (n < 0 && errno == EINTR) continue;
      // Readiness without data yet is reported as NoData, not Closed.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
      // recv returning 0 means the peer ended the stream; any other error also counts as closed.
      return {ReceiveResult::Status::Closed, {}};
    }
  }

  bool IsOpen() const override { return fd_ >= 0; }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::optional<in_addr> ResolveIpv4(const std::string& host) {
  in_addr a{};
  if (::inet_pton(AF_INET, host.c_str(), &a) == 1) return a;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return std::nullopt;
  // Only the first resolved address is used.
  a = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
  ::freeaddrinfo(res);
  return a;
}

class PosixConnector final : public TcpConnector {
 public:
  std::unique_ptr<TcpConnection> Connect(const std::string& host, std::uint16_t port, int timeoutMs) override {
    auto addr = ResolveIpv4(host);
    if (!addr) return nullptr;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr = *addr;
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (r < 0 && errno != EINPROGRESS) {
      ::close(fd);
      return nullptr;
    }
    if (r < 0) {
      pollfd p{fd, POLLOUT, 0};
      int pr;
      // A negative time-out is clamped to 0 so poll never waits without limit.
      do pr = ::poll(&p, 1, std::max(0, timeoutMs));
      while (pr < 0 && errno == EINTR);
      int err = 0;
      socklen_t len = sizeof err;
      // SO_ERROR carries the outcome of the pending connect; a time-out, a failed query or a
      // non-zero error each close the socket and give nullptr.
      if (pr <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0 || err != 0) {
        ::close(fd);
        return nullptr;
      }
    }
    // Keep-alive: a dead appliance is noticed within about half a minute.
    int on = 1, idle = 10, interval = 5, probes = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The connection takes ownership of fd. With the keep-alive values above, a silent peer fails
    // after 10 s idle plus three probes 5 s apart, about 25 s.
    return std::make_unique<PosixConnection>(fd);
  }
};

}  // namespace

std::unique_ptr<TcpConnector> MakePosixTcpConnector() { return std::make_unique<PosixConnector>(); }

}  // namespace velmora
