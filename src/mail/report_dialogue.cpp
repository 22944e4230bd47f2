/*
 * Turns the account, subject and body into the fixed 14-step SMTP exchange: the greeting, EHLO,
 * AUTH LOGIN with Base64 credentials, envelope, DATA, three header lines, the encoded body, the
 * terminating dot and QUIT. UnusableFieldStep is meant to run first and names the step a field
 * would spoil.
 */
#include "mail/report_dialogue.h"

#include "mail/base64.h"

namespace velmora {
namespace {

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// The checks follow dialogue order, so the first unusable field is the one reported. 768 bytes
// encode to exactly 1024 Base64 characters (768 / 3 × 4).
int UnusableFieldStep(const ReportMailSettings& account, std::string_view subject) {
  if (account.user.size() > kMaxCredentialBytes) return 4;
  if (account.password.size() > kMaxCredentialBytes) return 5;
  if (HasLineBreak(account.sender)) return 6;
  if (HasLineBreak(account.recipient)) return 7;
  if (HasLineBreak(subject)) return 11;
  return 0;
}

std::vector<DialogueStep> BuildReportDialogue(const ReportMailSettings& account, std::string_view subject,
                                              std::string_view body) {
  std::string subjectLine = "Subject: ";
  subjectLine.append(subject).append("\r\n");  // with the CR LF of the send, the header's empty line
  std::vector<DialogueStep> steps;
  // Sized for the 14 steps pushed below.
  steps.reserve(14);
  steps.push_back({1, false, {}, "220"});
  steps.push_back({2, true, "EHLO localhost", "250"});
  steps.push_back({3, true, "AUTH LOGIN", "334"});
  steps.push_back({4, true, Base64Encode(account.user), "334"});
  steps.push_back({5, true, Base64Encode(account.password), "235"});
  steps.push_back({6, true, "MAIL FROM: <" + account.sender + ">", "250"});
  steps.push_back({7, true, "RCPT TO: <" + account.recipient + ">", "250"});
  steps.push_back({8, true, "DATA", "354"});
  steps.push_back({9, true, "From: <" + account.sender + ">", {}});
  steps.push_back({10, true, "To: <" + account.recipient + ">", {}});
  steps.push_back({11, true, std::move(subjectLine), {}});
  // The whole body goes out as one line; the mailer's appended CR LF ends its last line before the
  // lone "." of step 13.
  steps.push_back({12, true, EncodeBody(body), {}});
  steps.push_back({13, true, ".", "250"});
  steps.push_back({14, true, "QUIT", {}});
  return steps;
}

// A lone CR, a lone LF and CR LF each count as one line end. For example "a\r\n.b\n" becomes
// "a\r\n..b": the dot starting a line is doubled, and the final LF adds nothing.
std::string EncodeBody(std::string_view text) {
  std::string out;
  // The extra room is only a guess at the growth from line ends and doubled dots.
  out.reserve(text.size() + text.size() / 16 + 2);
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (i + 1 < text.size()) out += "\r\n";  // a last line end opens no new line
      lineStart = true;
      continue;
    }
    if (lineStart && c == '.') out += '.';
    lineStart = false;
    out += c;
  }
  return out;
}

}  // namespace velmora
