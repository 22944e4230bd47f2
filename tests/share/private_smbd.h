// A real smbd on 127.0.0.1 with a private configuration in a temporary folder,
// serving the share "import". Stopped with its helper processes on
// destruction. Used by the SMB tests and the share benchmark.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora::test {

class PrivateSmbd {
 public:
  struct Options {
    // Guest share; otherwise only `user` with `password` may use it.
    bool guest = true;
    std::string password = "velmora-test";
  };

  explicit PrivateSmbd(Options options);
  PrivateSmbd() : PrivateSmbd(Options{}) {}
  ~PrivateSmbd();
  PrivateSmbd(const PrivateSmbd&) = delete;
  PrivateSmbd& operator=(const PrivateSmbd&) = delete;

  // Empty when running; otherwise why smbd could not be started.
  const std::string& error() const { return error_; }
  std::uint16_t port() const { return port_; }
  const std::filesystem::path& shareDir() const { return shareDir_; }
  const std::filesystem::path& configFile() const { return config_; }
  // The account that may log in (the user running the test).
  const std::string& user() const { return user_; }

 private:
  bool Start(const Options& options);
  void Stop();

  std::filesystem::path root_;
  std::filesystem::path shareDir_;
  std::filesystem::path config_;
  std::string user_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  std::string error_;
  bool retry_ = false;
};

// A loopback port with nothing listening on it, held while the object lives.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace velmora::test
