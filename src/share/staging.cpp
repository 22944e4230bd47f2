#include "share/staging.h"

#include <string>

#include "app/app.h"
#include "share/import_share.h"
#include "share/payloads.h"

namespace velmora {

bool WriteWholeFile(App& app, const std::filesystem::path& path, std::string_view bytes) {
  if (!app.share) return false;
  const std::string file = path.string();
  auto handle = app.share->Open(file, OpenMode::CreateTruncate);
  if (!handle) return false;
  const std::int64_t written = handle->Write(bytes.data(), bytes.size());
  const bool closed = handle->Close();
  if (written == static_cast<std::int64_t>(bytes.size()) && closed) return true;
  app.share->Delete(file);
  return false;
}

bool StagePayload(App& app, const Payload& payload) {
  return WriteWholeFile(app, app.os.ProgramDirectory() / std::string(payload.name), payload.bytes);
}

bool StagePayload(App& app, std::string_view name) {
  const Payload* payload = FindPayload(name);
  return payload && StagePayload(app, *payload);
}

bool StageAndMove(App& app, std::string_view name) {
  if (!StagePayload(app, name)) return false;
  MoveToShare(*app.share, app.os.ProgramDirectory(), app.state.deviceIp.get(), std::string(name));
  return true;
}

bool StageAndCopy(App& app, std::string_view name) {
  const bool staged = StagePayload(app, name);
  if (app.share) CopyToShare(*app.share, app.os.ProgramDirectory(), app.state.deviceIp.get(), std::string(name));
  return staged;
}

}  // namespace velmora
