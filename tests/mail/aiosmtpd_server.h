// Debian's aiosmtpd as a real SMTP server on a free loopback port, with AUTH
// LOGIN for one account. Accepted mails are read back from its folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace velmora::test {

struct DeliveredMail {
  std::string envelope;  // sender, then recipients, one a line
  std::string data;      // as received, dot-stuffing undone
};

class AiosmtpdServer {
 public:
  AiosmtpdServer(const std::string& user, const std::string& password);
  ~AiosmtpdServer();
  bool running() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // Mail number n (from 1), once the server has stored it.
  std::optional<DeliveredMail> Mail(int n) const;
  int MailCount() const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace velmora::test
