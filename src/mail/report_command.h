// Alt+P: mails the whole output log as a report. Nothing is shown to the user;
// a headless run records the outcome in its transcript.
#pragma once

namespace velmora {

struct App;
void SendReport(App& app);

}  // namespace velmora
