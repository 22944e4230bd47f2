// ICMP echo on Linux. Unprivileged users get a datagram ICMP socket when
// net.ipv4.ping_group_range includes their group (the kernel then owns the
// identifier and filters replies); otherwise a raw socket needs CAP_NET_RAW.
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "platform/echo_probe.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Sole owner of a descriptor, closed when the object dies; copying is deleted and no move exists,
// so each Fd closes its descriptor exactly once.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Internet checksum: it sums big-endian 16-bit words, pads an odd last byte as a high byte, folds
// carries back in and complements the result. For bytes 08 00 00 00 the sum is 0x0800 and the
// result is 0xF7FF, a host-order value that callers store with htons.
std::uint16_t Checksum(const std::uint8_t* data, size_t size) {
  std::uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size & 1) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// Errors that mean the socket kind is refused to this user, as opposed to passing failures such as
// running out of descriptors.
bool NotPermitted(int err) { return err == EACCES || err == EPERM || err == EPROTONOSUPPORT; }

class LinuxEchoProber final : public EchoProber {
 public:
  // Tries the datagram ICMP socket first and falls back to a raw one; any failure returns a
  // default EchoResult.
  EchoResult Echo(std::uint32_t address, std::string_view payload, int timeoutMs, std::stop_token stop) override {
    bool raw = false;
    Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (fd.get() < 0) {
      const int dgramError = errno;
      Fd rawFd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
      if (rawFd.get() < 0) {
        // The notice is armed only when both socket kinds failed for permission reasons, so a
        // shortage of descriptors never produces it.
        if (NotPermitted(dgramError) && NotPermitted(errno)) unavailable_ = true;
        return {};
      }
      raw = true;
      // rawFd closes when this returns, after Exchange has finished with it.
      return Exchange(rawFd.get(), raw, address, payload, timeoutMs, stop);
    }
    return Exchange(fd.get(), raw, address, payload, timeoutMs, stop);
  }

  std::string TakeUnavailableNotice(bool german) override {
    // The notice is handed out at most once per prober, and noticed_ is only consumed once the
    // permission failure has been seen.
    if (!unavailable_ || noticed_.exchange(true)) return {};
    return german ? "ICMP-Echo ist für diesen Benutzer nicht erlaubt: seine Gruppe in net.ipv4.ping_group_range "
                    "aufnehmen (sysctl -w net.ipv4.ping_group_range=\"0 2147483647\") oder dem Programm "
                    "CAP_NET_RAW geben (setcap cap_net_raw+ep velmora)."
                  : "ICMP echo is not permitted for this user: add its group to net.ipv4.ping_group_range "
                    "(sysctl -w net.ipv4.ping_group_range=\"0 2147483647\") or give the program CAP_NET_RAW "
                    "(setcap cap_net_raw+ep velmora).";
  }

 private:
  EchoResult Exchange(int fd, bool raw, std::uint32_t address, std::string_view payload, int timeoutMs,
                      std::stop_token stop) {
    // Each exchange uses its own socket and sends a single request, so the sequence can stay fixed
    // at 1.
    const std::uint16_t id = NextId();
    const std::uint16_t sequence = 1;
    // The vector is zero-filled, so the checksum field is zero while the checksum is computed over
    // it.
    std::vector<std::uint8_t> request(sizeof(icmphdr) + payload.size());
    auto* header = reinterpret_cast<icmphdr*>(request.data());
    header->type = ICMP_ECHO;
    header->code = 0;
    header->un.echo.id = htons(id);
    header->un.echo.sequence = htons(sequence);
    std::copy(payload.begin(), payload.end(), request.begin() + sizeof(icmphdr));
    header->checksum = htons(Checksum(request.data(), request.size()));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;  // already in network byte order
    const auto sent = Clock::now();
    if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) return {};

    // The eventfd exists only when a stop can be requested, and the stop callback writes to it so
    // that poll wakes at once. If eventfd fails, a stop is noticed only when poll returns for a
    // packet or a timeout.
    Fd wake(stop.stop_possible() ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1);
    // onStop is declared after wake, so it is destroyed first and the callback can never write to
    // a closed eventfd.
    std::optional<std::stop_callback<std::function<void()>>> onStop;
    if (wake.get() >= 0)
      onStop.emplace(stop, [w = wake.get()] {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(w, &one, sizeof one);
      });
    // A negative timeout is clamped to 0, which gives one non-blocking poll.
    const auto deadline = sent + std::chrono::milliseconds(std::max(0, timeoutMs));
    // Large enough for any IPv4 datagram.
    std::vector<std::uint8_t> reply(65536);
    for (;;) {
      if (stop.stop_requested()) return {};
      // The time left is recomputed on each pass, so unrelated packets do not stretch the wait.
      // The truncating cast means under 1 ms left polls with 0.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left < 0) return {};
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake.get(), POLLIN, 0}};
      // Without an eventfd, only the socket entry is passed.
      const int r = ::poll(fds, wake.get() >= 0 ? 2 : 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return {};
      if (wake.get() >= 0 && (fds[1].revents & POLLIN)) return {};
      if (!(fds[0].revents & POLLIN)) return {};  // socket error
      sockaddr_in from{};
      socklen_t fromLen = sizeof from;
      // MSG_DONTWAIT keeps a readiness that turned out spurious from blocking past the deadline.
      const ssize_t n = ::recvfrom(fd, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                   &fromLen);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return {};
      }
      // Anything else, such as other ICMP traffic on a raw socket, loops back to wait for the rest
      // of the time.
      if (IsOurReply(reply.data(), static_cast<size_t>(n), raw, id, sequence, address, from)) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        return {true, static_cast<std::uint32_t>(ms)};
      }
    }
  }

  // Matches a received packet against the sent request: the sender must be the probed address, the
  // type must be an echo reply with our sequence, and on raw sockets the identifier must match as
  // well.
  static bool IsOurReply(const std::uint8_t* data, size_t size, bool raw, std::uint16_t id, std::uint16_t sequence,
                         std::uint32_t address, const sockaddr_in& from) {
    if (from.sin_addr.s_addr != address) return false;
    if (raw) {
      // A raw socket sees every ICMP packet with its IP header.
      if (size < sizeof(iphdr)) return false;
      // The IHL field is the low nibble, counted in 32-bit words; 0x45 gives 20 bytes, and options
      // make it longer.
      const size_t ipLength = static_cast<size_t>(data[0] & 0x0F) * 4;
      if (ipLength < sizeof(iphdr) || size < ipLength + sizeof(icmphdr)) return false;
      data += ipLength;
      size -= ipLength;
    }
    if (size < sizeof(icmphdr)) return false;
    const auto* h = reinterpret_cast<const icmphdr*>(data);
    if (h->type != ICMP_ECHOREPLY || ntohs(h->un.echo.sequence) != sequence) return false;
    // The kernel sets and filters the identifier of a datagram socket.
    return !raw || ntohs(h->un.echo.id) == id;
  }

  // A counter seeded once at random and shared by all probers; fetch_add gives concurrent callers
  // distinct values, and the 16-bit truncation wraps every 65536 calls.
  static std::uint16_t NextId() {
    static std::atomic<std::uint32_t> counter{std::random_device{}()};
    return static_cast<std::uint16_t>(counter.fetch_add(1));
  }

  // Set by Echo and read by TakeUnavailableNotice; both flags are atomic so they can be touched
  // from different threads.
  std::atomic<bool> unavailable_{false};
  std::atomic<bool> noticed_{false};
};

}  // namespace

std::unique_ptr<EchoProber> MakeLinuxEchoProber() { return std::make_unique<LinuxEchoProber>(); }

}  // namespace velmora
