// Sends one report mail: a plain SMTP dialogue with AUTH LOGIN over a fresh
// connection that is always closed before Send returns. It writes nothing to
// any log; the caller learns only the outcome.
#pragma once

#include <string_view>

#include "mail/report_mail_settings.h"
#include "platform/tcp.h"

namespace velmora {

struct MailTimeouts {
  int connectMs = 10000;
  int replyMs = 30000;  // for a whole reply, however many receives it takes
};

struct MailOutcome {
  bool sent = false;
  int failedStep = 0;  // when not sent: the dialogue step, 0 for the connection
};

inline constexpr std::size_t kReplyChunkBytes = 4999;

class ReportMailer {
 public:
  explicit ReportMailer(TcpConnector& tcp, MailTimeouts timeouts = {}) : tcp_(tcp), timeouts_(timeouts) {}
  MailOutcome Send(const ReportMailSettings& account, std::string_view subject, std::string_view body);

 private:
  bool ReplyHasCode(TcpConnection& connection, std::string_view expected);

  TcpConnector& tcp_;
  MailTimeouts timeouts_;
};

}  // namespace velmora
