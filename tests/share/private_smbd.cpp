/*
 * Runs a private smbd for the tests. Start checks for root and an smbd binary, then makes a
 * temporary root holding the folders its configuration points to. It picks a free loopback port,
 * writes smb.conf with an import share and, when guests are off, adds the user's password. It then
 * spawns smbd in a new process group and waits for the port to accept connections. The constructor
 * runs Start up to three times, but retries only after smbd ended by itself. Stop signals the
 * whole group. ClosedPort holds a bound socket that never listens, so connecting to its port
 * fails.
 */
#include "share/private_smbd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::test {

namespace {

// sin_port is left at zero, so bind lets the kernel pick a free port, and getsockname reads that
// port back. The socket stays bound until the caller closes it. On failure the result is -1 and
// port is left unchanged.
int BoundLoopbackSocket(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// Succeeds only when something listens on the port. The probe socket is closed either way.
bool Accepts(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

std::string FindSmbd() {
  // The result is the first of the three fixed paths that is executable, or an empty string, which
  // Start reports as smbd not installed.
  for (const char* candidate : {"/usr/sbin/smbd", "/usr/bin/smbd", "/usr/local/sbin/smbd"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

std::string Tail(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // Keeps at most the last 600 characters, so error messages show the end of a log. A file that
  // does not exist gives an empty string.
  return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

}  // namespace

PrivateSmbd::PrivateSmbd(Options options) {
  // Another test process may take the chosen port first; smbd then ends at
  // once and a new port is tried.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (Start(options)) return;
    Stop();
    // Only an smbd that ended by itself sets retry_. Lacking root, lacking smbd or lacking a port
    // ends at once, and error_ keeps the reason.
    if (!retry_) return;
    std::error_code ec;
    // The folder from the failed attempt is removed so that the next Start makes a fresh one.
    // error_ keeps the message of the last attempt.
    std::filesystem::remove_all(root_, ec);
    root_.clear();
  }
}

PrivateSmbd::~PrivateSmbd() {
  // smbd is stopped before its folder is removed, so it no longer writes into it.
  Stop();
  std::error_code ec;
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

bool PrivateSmbd::Start(const Options& options) {
  // Cleared so that a retry does not keep the flag and message of the attempt before.
  retry_ = false;
  error_.clear();
  if (::geteuid() != 0) {
    error_ = "smbd needs root to serve files here (not running as root)";
    return false;
  }
  std::string smbd = FindSmbd();
  if (smbd.empty()) {
    error_ = "smbd is not installed (Debian package samba, scripts/setup.sh)";
    return false;
  }
  // mkdtemp replaces XXXXXX in place, so pattern holds the path of the created folder afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-smbd-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    error_ = "cannot create a temporary folder";
    return false;
  }
  root_ = pattern;
  shareDir_ = root_ / "import";
  config_ = root_ / "smb.conf";
  // Creates each folder that smb.conf below names for pid, lock, state, cache, private data and
  // ncalrpc.
  for (const char* dir : {"import", "pid", "lock", "state", "cache", "private", "ncalrpc"}) {
    std::filesystem::create_directories(root_ / dir);
  }
  // user_ stays empty if the account cannot be looked up.
  if (passwd* pw = ::getpwuid(::geteuid())) user_ = pw->pw_name;

  // The port is free now; smbd binds it moments later (a small race that a
  // retry by the caller would cover).
  std::uint16_t port = 0;
  int probe = BoundLoopbackSocket(port);
  if (probe < 0) {
    error_ = "no free loopback port";
    return false;
  }
  ::close(probe);
  port_ = port;

  std::string r = root_.string();
  std::ofstream conf(config_);
  conf << "[global]\n"
       << "  server role = standalone server\n"
       << "  interfaces = 127.0.0.1\n"
       << "  bind interfaces only = yes\n"
       << "  smb ports = " << port_ << "\n"
       << "  disable netbios = yes\n"
       << "  server min protocol = NT1\n"
       << "  pid directory = " << r << "/pid\n"
       << "  lock directory = " << r << "/lock\n"
       << "  state directory = " << r << "/state\n"
       << "  cache directory = " << r << "/cache\n"
       << "  private dir = " << r << "/private\n"
       << "  ncalrpc dir = " << r << "/ncalrpc\n"
       << "  passdb backend = tdbsam:" << r << "/private/passdb.tdb\n"
       << "  log file = " << r << "/smbd.log\n"
       << "  log level = 1\n"
       << "  map to guest = Bad User\n"
       << "  guest account = " << user_ << "\n"
       << "  load printers = no\n"
       << "  printing = bsd\n"
       << "  printcap name = /dev/null\n"
       << "  disable spoolss = yes\n"
       << "[import]\n"
       << "  path = " << shareDir_.string() << "\n"
       << "  read only = no\n";
  // A guest share admits anyone; otherwise only user_ may log in.
  if (options.guest) {
    conf << "  guest ok = yes\n";
  } else {
    conf << "  guest ok = no\n"
         << "  valid users = " << user_ << "\n";
  }
  conf.close();

  if (!options.guest) {
    // The password goes through a pipe, never onto a command line.
    std::string command = "smbpasswd -c '" + config_.string() + "' -a -s '" + user_ + "' >/dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "w");
    if (pipe) {
      std::string twice = options.password + "\n" + options.password + "\n";
      std::fwrite(twice.data(), 1, twice.size(), pipe);
    }
    // pclose returns the exit status of the command, so a non-zero value means the user was not
    // added.
    if (!pipe || ::pclose(pipe) != 0) {
      error_ = "smbpasswd could not add the test user";
      return false;
    }
  }

  std::string log = (root_ / "smbd.stdout").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The open of STDOUT runs before this dup2, so stderr goes to the same smbd.stdout file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so that Stop reaches the helpers smbd forks.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // A group id of 0 makes the child's pid its group id. This is why Stop can signal -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  std::string configArg = "--configfile=" + config_.string();
  // --foreground keeps smbd as the direct child that waitpid watches. --no-process-group keeps it
  // in the group made here.
  std::vector<char*> argv = {smbd.data(), const_cast<char*>("--foreground"), const_cast<char*>("--no-process-group"),
                             configArg.data(), nullptr};
  int rc = ::posix_spawn(&pid_, smbd.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    pid_ = -1;
    error_ = "cannot start smbd";
    return false;
  }

  // Polls every 50 ms for up to 20 seconds, watching for either an exit of smbd or a listener on
  // port_.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // waitpid returning the pid means smbd has ended and has been reaped, so there is nothing left
    // for Stop to signal.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "smbd ended at start: " + Tail(log) + Tail(root_ / "smbd.log");
      retry_ = true;
      return false;
    }
    if (Accepts(port_)) {
      // Make sure the listener is this smbd and not one that ended on a taken port.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // A result of 0 means the child is still running after 200 ms, so the listener is taken to
      // be this smbd.
      if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
      pid_ = -1;
      error_ = "smbd ended after start: " + Tail(root_ / "smbd.log");
      retry_ = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The timeout leaves retry_ false and pid_ set, so the constructor's Stop still ends the process
  // and no retry follows.
  error_ = "smbd did not listen within 20 s: " + Tail(root_ / "smbd.log");
  return false;
}

// Sends SIGTERM to the whole group and waits up to 5 s for the leader. After that it uses SIGKILL
// and a blocking wait. Resetting pid_ at the end makes later calls return at once, as the
// destructor's call does after the constructor's.
void PrivateSmbd::Stop() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Helpers that outlived the parent, until the group is gone.
  ::kill(-pid_, SIGKILL);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Signal 0 only checks whether any process of the group still exists, so the loop ends when the
  // group is gone or after 3 s.
  while (::kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

// If binding fails, fd_ is -1 and port_ stays 0.
ClosedPort::ClosedPort() { fd_ = BoundLoopbackSocket(port_); }

ClosedPort::~ClosedPort() {
  // Closing the socket frees the port.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace velmora::test
