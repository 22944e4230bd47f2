/*
 * Implements OsServices for Linux. Options can override the program directory and the address
 * list, or suppress launching in headless runs. The constructor resolves the program directory
 * once, falling back to a per-user data folder when the executable's directory is not writable.
 * The other methods query the system on each call.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/os_services.h"

extern char** environ;

namespace velmora {
namespace {

std::filesystem::path ExecutableDirectory(const std::string& fallback) {
  std::error_code ec;
  // /proc/self/exe names the running executable; when it cannot be read, the fallback is made
  // absolute against the current directory.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(fallback, ec);
  return exe.parent_path();
}

bool IsWritableDirectory(const std::filesystem::path& dir) {
  // Needs both write and search permission, the rights required to create files inside the
  // directory.
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path UserDataDirectory() {
  std::filesystem::path base;
  // Prefers XDG_DATA_HOME, then HOME/.local/share, then the temp directory; unset or empty
  // variables are skipped.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "share";
  else
    base = std::filesystem::temp_directory_path();
  return base / "velmora";
}

class LinuxOsServices final : public OsServices {
 public:
  explicit LinuxOsServices(LinuxOsOptions o) : options_(std::move(o)) {
    // An explicit directory is taken as is, without the writability check.
    if (options_.programDir) {
      programDir_ = *options_.programDir;
      return;
    }
    programDir_ = ExecutableDirectory(options_.executablePath);
    if (!IsWritableDirectory(programDir_)) {
      auto fallback = UserDataDirectory();
      std::error_code ec;
      // Errors creating the folder are ignored here, and the notice still goes to stderr.
      std::filesystem::create_directories(fallback, ec);
      std::fprintf(stderr, "velmora: %s is not writable; using %s for settings and files\n",
                   programDir_.c_str(), fallback.c_str());
      programDir_ = fallback;
    }
  }

  std::filesystem::path ProgramDirectory() override { return programDir_; }

  std::vector<std::string> LocalAddresses() override {
    // An override list is returned unchanged, even when empty.
    if (options_.localAddresses) return *options_.localAddresses;
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      // Interfaces flagged as loopback and any 127.x address are both skipped.
      if (a->ifa_flags & IFF_LOOPBACK) continue;
      char text[INET_ADDRSTRLEN];
      auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
      if (!::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) continue;
      if (std::string(text).starts_with("127.")) continue;
      out.emplace_back(text);
    }
    ::freeifaddrs(list);
    return out;
  }

  std::string SystemName() override {
    utsname u{};
    // Joins sysname and release with an underscore; returns "Linux" alone when uname fails.
    if (::uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + "_" + u.release;
  }

  void Open(const std::string& target) override {
    // The record is written in both modes, so transcripts match with and without a display.
    if (options_.transcript) options_.transcript->Record("open: " + target);
    if (options_.headless) return;
    // No shell: the target is handed over as one argument.
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
      // Reap it in the background; xdg-open returns quickly.
      std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    }
  }

  std::uint32_t TickMs() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Truncating to 32 bits makes the value wrap about every 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  LinuxOsOptions options_;
  std::filesystem::path programDir_;
};

}  // namespace

std::unique_ptr<OsServices> MakeLinuxOsServices(LinuxOsOptions options) {
  return std::make_unique<LinuxOsServices>(std::move(options));
}

}  // namespace velmora
