/*
 * Runs the simulated appliance as a loopback TCP server. The constructor prepares the sandbox and
 * password, opens the listener and starts two threads. The accept thread polls a stop pipe and the
 * listener, gives each accepted socket to a Connection on its own thread, joins finished ones, and
 * drives the power cycle: OnPowerDown schedules powerDownAt_, PowerCycle closes the listener and
 * shuts connections down, and Reopen listens again once reopenAt_ passes. The tick thread calls
 * TickLog at the log interval. mutex_ guards stopped_, faults_ and both timers, while Stop sets
 * stopped_, writes the pipe and joins both threads.
 */
#include "simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <list>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "appliance.h"
#include "connection.h"

namespace velmora::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Draws 16 characters, each picked by a random_device value modulo the alphabet length; "sizeof
// kAlphabet - 1" leaves out the terminating NUL so it can never be chosen.
std::string RandomPassword() {
  static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device rd;
  std::string out;
  for (int i = 0; i < 16; ++i) out += kAlphabet[rd() % (sizeof kAlphabet - 1)];
  return out;
}

// SO_REUSEADDR lets Reopen bind the same port again right after PowerCycle closed it, while
// earlier connections may still linger on it.
int Listen(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, never beyond
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    // errno is saved before close, because close may overwrite it before the exception is built.
    int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  return fd;
}

// With port 0 the kernel chooses the number, and this reads it back, so port_ holds the real port
// that callers connect to and Reopen binds again.
std::uint16_t BoundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

}  // namespace

class Simulator::Impl : public ConnectionHost {
 public:
  // The order matters: the pipe exists before Listen so the catch below can close it, and both
  // threads start last because they read listenFd_, stopPipe_ and the options.
  explicit Impl(SimOptions options) : appliance_(options) {
    const SimOptions& o = appliance_.options();
    password_ = o.password.empty() ? RandomPassword() : o.password;
    faults_ = o.faults;
    if (!o.version.empty()) {
      std::ofstream(appliance_.sandbox().Host("/VERSION"), std::ios::binary | std::ios::trunc)
          << VersionFileText(o.version);
    }
    std::error_code ec;
    // The home folder is "/root" for root and "/home/<user>" otherwise; a failure here is ignored
    // through ec.
    std::filesystem::create_directories(appliance_.sandbox().Host(o.user == "root" ? "/root" : "/home/" + o.user), ec);
    // The read end is polled by AcceptLoop and handed to every Connection, so one byte written by
    // Stop wakes them all.
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    try {
      listenFd_ = Listen(o.port);
    } catch (...) {
      ::close(stopPipe_[0]);
      ::close(stopPipe_[1]);
      throw;
    }
    port_ = BoundPort(listenFd_);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    tickThread_ = std::thread([this] { TickLoop(); });
  }

  // Stop joins every thread that polls the pipe before its ends are closed.
  ~Impl() override {
    Stop();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
  }

  // The flag under the lock makes later calls return at once. The byte written is never read, so
  // the read end stays readable for each poller.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      stopped_ = true;
    }
    char b = 1;
    if (::write(stopPipe_[1], &b, 1) < 0) {
      // The flag above still ends the loops at their next wake-up.
    }
    cv_.notify_all();
    if (acceptThread_.joinable()) acceptThread_.join();
    if (tickThread_.joinable()) tickThread_.join();
  }

  // ConnectionHost
  Faults CurrentFaults() const override {
    std::lock_guard lock(mutex_);
    return faults_;
  }
  const std::string& Password() const override { return password_; }
  void OnLogin() override { ++loggedIn_; }
  // Only the first request sets the time, so repeated requests inside one window do not push it
  // back, yet each one counts in reboots_. With rebootCloseMs 200, PowerCycle runs on the first
  // accept-loop pass at least 200 ms later.
  void OnPowerDown() override {
    std::lock_guard lock(mutex_);
    if (!powerDownAt_) powerDownAt_ = Clock::now() + std::chrono::milliseconds(appliance_.options().rebootCloseMs);
    ++reboots_;
  }

  void SetFaults(const Faults& f) {
    std::lock_guard lock(mutex_);
    faults_ = f;
  }

  Appliance appliance_;
  std::string password_;
  std::uint16_t port_ = 0;
  // These counters are atomic because the Simulator accessors read them from other threads without
  // mutex_.
  std::atomic<int> accepted_{0};
  std::atomic<int> loggedIn_{0};
  std::atomic<int> reboots_{0};
  std::atomic<bool> refusing_{false};

 private:
  // The connection sits behind a unique_ptr so the raw pointer captured by its thread stays valid
  // while the list entry lives.
  struct Running {
    std::unique_ptr<Connection> connection;
    std::thread thread;
  };

  // The timers are copied under the lock and acted on without it; PowerCycle and Reopen take the
  // lock themselves for the timer fields, and the continue rechecks stopped_ first.
  void AcceptLoop() {
    while (true) {
      std::optional<Clock::time_point> powerDownAt, reopenAt;
      {
        std::lock_guard lock(mutex_);
        if (stopped_) break;
        powerDownAt = powerDownAt_;
        reopenAt = reopenAt_;
      }
      auto now = Clock::now();
      if (powerDownAt && now >= *powerDownAt) {
        PowerCycle();
        continue;
      }
      if (reopenAt && now >= *reopenAt) {
        Reopen();
        continue;
      }
      // 20 ms bounds how late a power timer fires and how long a finished connection waits to be
      // joined.
      int timeout = 20;  // short period for the power timers and for reaping
      pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
      // While refusing, listenFd_ is -1, so only the stop pipe is polled.
      int n = ::poll(fds, listenFd_ >= 0 ? 2 : 1, timeout);
      if (n > 0 && fds[0].revents) break;
      if (n > 0 && listenFd_ >= 0 && (fds[1].revents & POLLIN)) Accept();
      Reap(false);
    }
    // On stop, Reap(true) shuts down and joins every connection still running.
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    Reap(true);
  }

  void Accept() {
    // A failed accept is dropped; the next poll tries again.
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++accepted_;
    Running r;
    r.connection = std::make_unique<Connection>(fd, stopPipe_[0], appliance_, *this);
    Connection* c = r.connection.get();
    r.thread = std::thread([c] { c->Run(); });
    running_.push_back(std::move(r));
  }

  // Joins finished connections; with all, ends and joins every one.
  void Reap(bool all) {
    for (auto it = running_.begin(); it != running_.end();) {
      if (all) it->connection->Shutdown();
      if (all || it->connection->Done()) {
        it->thread.join();
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // The appliance goes down: every connection ends, nothing is accepted
  // until the refusal time has passed.
  void PowerCycle() {
    // Refusing first, so that whoever sees the connection end finds the port closed.
    if (listenFd_ >= 0) ::close(listenFd_);
    // listenFd_ is used only on the accept thread, so it needs no lock; connections are shut down
    // here but joined later by Reap.
    listenFd_ = -1;
    refusing_ = true;
    for (auto& r : running_) r.connection->Shutdown();
    std::lock_guard lock(mutex_);
    powerDownAt_.reset();
    // With rebootRefuseMs 3000, the listener comes back about 3 s after this call.
    reopenAt_ = Clock::now() + std::chrono::milliseconds(appliance_.options().rebootRefuseMs);
  }

  // A failed bind is retried every 50 ms; after a successful one the appliance's software counts
  // as running again.
  void Reopen() {
    try {
      listenFd_ = Listen(port_);
    } catch (const std::system_error&) {
      std::lock_guard lock(mutex_);
      reopenAt_ = Clock::now() + std::chrono::milliseconds(50);  // the port is busy for a moment; try again
      return;
    }
    appliance_.SetSoftwareRunning(true);
    refusing_ = false;
    std::lock_guard lock(mutex_);
    reopenAt_.reset();
  }

  void TickLoop() {
    // The period is at least 1 ms, even when logIntervalMs is zero or negative.
    const auto period = std::chrono::milliseconds(std::max(1, appliance_.options().logIntervalMs));
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      // wait_for with the predicate returns true only once stopped_ is set, so a timeout means
      // tick.
      if (cv_.wait_for(lock, period, [this] { return stopped_; })) break;
      // The lock is released around TickLog so that Stop, SetFaults and CurrentFaults are not held
      // up by it.
      lock.unlock();
      appliance_.TickLog();
      lock.lock();
    }
  }

  // mutable so that the const CurrentFaults can lock it.
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool stopped_ = false;
  Faults faults_;
  int stopPipe_[2] = {-1, -1};
  int listenFd_ = -1;
  std::optional<Clock::time_point> powerDownAt_, reopenAt_;
  std::thread acceptThread_, tickThread_;
  std::list<Running> running_;
};

Simulator::Simulator(SimOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Simulator::~Simulator() = default;

std::uint16_t Simulator::port() const { return impl_->port_; }
const std::string& Simulator::user() const { return impl_->appliance_.options().user; }
const std::string& Simulator::password() const { return impl_->password_; }
const std::filesystem::path& Simulator::root() const { return impl_->appliance_.sandbox().root(); }
void Simulator::Stop() { impl_->Stop(); }
void Simulator::SetFaults(const Faults& faults) { impl_->SetFaults(faults); }
bool Simulator::SoftwareRunning() const { return impl_->appliance_.SoftwareRunning(); }
bool Simulator::Refusing() const { return impl_->refusing_; }
int Simulator::Reboots() const { return impl_->reboots_; }
int Simulator::ConnectionsAccepted() const { return impl_->accepted_; }
int Simulator::LoggedIn() const { return impl_->loggedIn_; }

// The path is resolved from "/"; a path that cannot be resolved gives nullopt, like a missing
// file.
std::optional<FileMeta> Simulator::Metadata(std::string_view appliancePath) const {
  auto resolved = impl_->appliance_.sandbox().Resolve(appliancePath, "/");
  if (!resolved) return std::nullopt;
  return impl_->appliance_.sandbox().Meta(*resolved);
}

// A path that cannot be resolved falls back to the sandbox root.
std::filesystem::path Simulator::HostPath(std::string_view appliancePath) const {
  const Sandbox& box = impl_->appliance_.sandbox();
  return box.Host(box.Resolve(appliancePath, "/").value_or("/"));
}

}  // namespace velmora::sim
