// The SMTP dialogue of one report as a table: what the client sends at each
// step and which reply code it expects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/report_mail_settings.h"

namespace velmora {

struct DialogueStep {
  int number = 0;
  bool sends = true;          // the greeting step only waits
  std::string line;           // sent with CR LF appended
  std::string_view expected;  // empty: no reply is read
};

// An encoded user name or password may have at most 1024 characters.
inline constexpr std::size_t kMaxCredentialBytes = 768;
inline constexpr std::string_view kReportSubject = "Report von Hifidelio";

// The step whose line a field would break (too long to encode, or a line end
// that would smuggle in a command of its own); 0 when every field is usable.
int UnusableFieldStep(const ReportMailSettings& account, std::string_view subject);

std::vector<DialogueStep> BuildReportDialogue(const ReportMailSettings& account, std::string_view subject,
                                              std::string_view body);

// The body as mail data: lines joined by CR LF (a last line end adds no empty
// line; an empty text is one empty line), a leading "." doubled.
std::string EncodeBody(std::string_view text);

}  // namespace velmora
