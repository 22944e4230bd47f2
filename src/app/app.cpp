/*
 * Binds the context's references to the given platform services.
 */
#include "app/app.h"

namespace velmora {

App::App(Toolkit& ui_, OsServices& os_, SecretStore& secrets_, Transcript* transcript_)
    : ui(ui_), os(os_), secrets(secrets_), transcript(transcript_), log(*this) {}

}  // namespace velmora
