/*
 * Sends one report by walking the dialogue table over a fresh connection: each line is sent with
 * CR LF, and where a code is expected, one complete reply is read under a single deadline. Any
 * field problem is caught before connecting. Every sent line and every step's text is wiped before
 * Send returns.
 */
#include "mail/report_mailer.h"

#include <sodium.h>

#include <chrono>

#include "mail/report_dialogue.h"
#include "mail/smtp_reply_reader.h"

namespace velmora {
namespace {

// The encoded password must not outlive the exchange in freed memory.
void Wipe(std::string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size());
}

}  // namespace

MailOutcome ReportMailer::Send(const ReportMailSettings& account, std::string_view subject, std::string_view body) {
  // Checked before connecting, so a field that would break a command never reaches the server; the
  // step number doubles as the failure report.
  if (int step = UnusableFieldStep(account, subject)) return {false, step};
  auto connection = tcp_.Connect(account.server, account.port, timeouts_.connectMs);
  if (!connection) return {false, 0};

  auto steps = BuildReportDialogue(account, subject, body);
  MailOutcome outcome{true, 0};
  for (auto& step : steps) {
    bool ok = true;
    if (step.sends) {
      std::string wire = step.line + "\r\n";
      ok = connection->Send(wire);
      // The copy with CR LF holds the encoded credentials too, so it is wiped as soon as it is
      // sent.
      Wipe(wire);
    }
    // A reply is read only after a successful send; a failed send skips straight to the failure
    // check.
    if (ok && !step.expected.empty()) ok = ReplyHasCode(*connection, step.expected);
    if (!ok && step.number < static_cast<int>(steps.size())) {  // QUIT's fate does not matter
      outcome = {false, step.number};
      break;
    }
  }
  // Wiped on success and on failure alike, since the loop may break early.
  for (auto& step : steps) Wipe(step.line);
  connection->Close();
  return outcome;
}

bool ReportMailer::ReplyHasCode(TcpConnection& connection, std::string_view expected) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole reply, so a server that trickles bytes cannot stretch the wait
  // past replyMs.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.replyMs);
  SmtpReplyReader reader;
  while (!reader.complete()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // Each receive may wait only for the time still left.
    auto received = connection.Receive(kReplyChunkBytes, static_cast<int>(left));
    if (received.status != ReceiveResult::Status::Data) return false;
    reader.Feed(received.bytes);  // bytes after the reply's end are dropped, as a single receive would
  }
  return reader.code() == expected;
}

}  // namespace velmora
