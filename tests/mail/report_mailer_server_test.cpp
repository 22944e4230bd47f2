// The report mailer against a real SMTP server (Debian's aiosmtpd), which
// writes every line of a multi-line reply separately.
#include <gtest/gtest.h>

#include "aiosmtpd_server.h"
#include "mail/report_dialogue.h"
#include "mail/report_mailer.h"

namespace velmora {
namespace {

class ReportMailerServer : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.running()) << "aiosmtpd did not start (python3-aiosmtpd missing?)"; }

  // The server accepts only user "report" with "s3cret:pw", so passing any other password makes
  // the login fail; each call builds a new ReportMailer over the shared connector.
  MailOutcome Send(std::string_view body, std::string password = "s3cret:pw") {
    ReportMailSettings account{"127.0.0.1", server_.port(), "report", password, "velmora@test", "service@test"};
    return ReportMailer(*tcp_, {5000, 5000}).Send(account, kReportSubject, body);
  }

  // Every stored mail must start with exactly these headers and the empty line that ends them.
  static constexpr std::string_view kHeader =
      "From: <velmora@test>\r\nTo: <service@test>\r\nSubject: Report von Hifidelio\r\n\r\n";
  test::AiosmtpdServer server_{"report", "s3cret:pw"};
  std::unique_ptr<TcpConnector> tcp_ = MakePosixTcpConnector();
};

TEST_F(ReportMailerServer, DeliversTheLogWholeWithDotLines) {
  ASSERT_TRUE(Send("Status 043\n.\n..twice\nend\n").sent);
  auto mail = server_.Mail(1);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->envelope, "velmora@test\nservice@test\n");
  // Bare LF line ends reach the server as CRLF, and the dot lines are stored as written because
  // the server strips the dot doubling used on the wire.
  EXPECT_EQ(mail->data, std::string(kHeader) + "Status 043\r\n.\r\n..twice\r\nend\r\n");
}

TEST_F(ReportMailerServer, EmptyLogStillGivesAMail) {
  ASSERT_TRUE(Send("").sent);
  auto mail = server_.Mail(1);
  ASSERT_TRUE(mail);
  // The mail stored for an empty log is the header followed by one empty line.
  EXPECT_EQ(mail->data, std::string(kHeader) + "\r\n");
}

TEST_F(ReportMailerServer, TwoReportsGiveTwoMails) {
  EXPECT_TRUE(Send("first").sent);
  EXPECT_TRUE(Send("second").sent);
  ASSERT_EQ(server_.MailCount(), 2);
  // Mail numbers count from 1, so Mail(2) is the second delivery.
  EXPECT_EQ(server_.Mail(2)->data, std::string(kHeader) + "second\r\n");
}

TEST_F(ReportMailerServer, RefusedPasswordDeliversNothing) {
  auto outcome = Send("log", "wrong");
  EXPECT_FALSE(outcome.sent);
  // The server holds no mail, so the refused login stops the dialogue before any message is handed
  // over.
  EXPECT_EQ(outcome.failedStep, 5);
  EXPECT_EQ(server_.MailCount(), 0);
}

}  // namespace
}  // namespace velmora
