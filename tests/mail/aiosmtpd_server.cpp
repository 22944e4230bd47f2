/*
 * Starts a Python SMTP server script as a child process, passing it a temporary mail folder and
 * one account, with pipes on its stdin and stdout. The constructor waits up to kStartLimitMs for
 * the line "PORT <n>" and keeps the port; port_ stays 0 when spawning or start-up fails. Closing
 * the stdin pipe in the destructor ends the server, which is then reaped, or killed after about
 * five seconds. Stored mails are read back by number from the folder.
 */
#include "aiosmtpd_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace velmora::test {
namespace {

// Debian's interpreter, where python3-aiosmtpd lives; another python3 may come first on PATH.
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kStartLimitMs = 20000;

}  // namespace

AiosmtpdServer::AiosmtpdServer(const std::string& user, const std::string& password) {
  int in[2], out[2];
  // O_CLOEXEC keeps the pipe ends out of the child; dup2 clears the flag on the copies placed at
  // descriptors 0 and 1.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const std::string script = std::string(VELMORA_SOURCE_DIR) + "/tests/mail/smtp_test_server.py";
  const std::string folder = dir_.path().string();
  char* argv[] = {const_cast<char*>(kPython), const_cast<char*>(script.c_str()), const_cast<char*>(folder.c_str()),
                  const_cast<char*>(user.c_str()), const_cast<char*>(password.c_str()), nullptr};
  // On spawn failure pid_ is -1, so the read loop is skipped and the destructor does not wait.
  if (::posix_spawn(&pid_, kPython, &actions, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // The write end stays open for the server's whole life.
  stdinFd_ = in[1];

  // The server says "PORT <n>" once it listens.
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  while (pid_ > 0 && said.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    // poll gets only the time left, so the whole wait stays within the deadline; a time-out or
    // end-of-file stops reading.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[128];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  // rfind at position 0 tests for the prefix, and stoi stops at the newline, so "PORT 2525\n"
  // gives 2525. Any other first line leaves port_ at 0, and running() is false.
  if (said.rfind("PORT ", 0) == 0) port_ = static_cast<std::uint16_t>(std::stoi(said.substr(5)));
}

AiosmtpdServer::~AiosmtpdServer() {
  if (stdinFd_ >= 0) ::close(stdinFd_);  // the server ends when its input closes
  if (pid_ <= 0) return;
  // 250 checks 20 ms apart, about five seconds.
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

std::optional<DeliveredMail> AiosmtpdServer::Mail(int n) const {
  const auto data = dir_ / (std::to_string(n) + ".data");
  // Only the .data file decides whether mail n exists.
  if (!std::filesystem::exists(data)) return std::nullopt;
  return DeliveredMail{ReadFile(dir_ / (std::to_string(n) + ".envelope")), ReadFile(data)};
}

int AiosmtpdServer::MailCount() const {
  int n = 0;
  while (std::filesystem::exists(dir_ / (std::to_string(n + 1) + ".data"))) ++n;
  return n;
}

}  // namespace velmora::test
