/*
 * Loads the mail settings and sends the output log only when a TCP connector exists, and wipes the
 * loaded password afterwards. Without a connector the outcome stays not sent at step 0. A headless
 * run with a transcript records either success or the failed step.
 */
#include "mail/report_command.h"

#include <sodium.h>

#include <string>

#include "app/app.h"
#include "mail/report_dialogue.h"
#include "mail/report_mail_settings.h"
#include "mail/report_mailer.h"

namespace velmora {

void SendReport(App& app) {
  MailOutcome outcome;
  if (app.tcp) {
    auto settings = LoadReportMailSettings(app.os.ProgramDirectory() / kReportMailFile, app.secrets);
    outcome = ReportMailer(*app.tcp).Send(settings, kReportSubject, app.log.Text());
    if (!settings.password.empty()) sodium_memzero(settings.password.data(), settings.password.size());
  }
  if (app.config.headless && app.transcript) {
    app.transcript->Record(outcome.sent ? std::string("mail: sent")
                                        : "mail: failed at step " + std::to_string(outcome.failedStep));
  }
}

}  // namespace velmora
