/*
 * Writes payload bytes into the program directory and on to the import share, and checks share
 * files byte for byte. Every write goes through WriteWholeFile over app.share, so with no share
 * each function fails. Staging comes before any transfer, and the transfer uses the name under
 * which the file was staged.
 */
#include "share/staging.h"

#include <algorithm>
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
  // Closed before the result is judged, so a failed close also counts as a failed write, and the
  // handle is released before Delete runs.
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
  // app.share is non-null here, because staging fails without it.
  MoveToShare(*app.share, app.os.ProgramDirectory(), app.state.deviceIp.get(), std::string(name));
  return true;
}

bool StageAndCopy(App& app, std::string_view name) {
  const bool staged = StagePayload(app, name);
  // Checked apart from staging, since the copy runs even when staging failed.
  if (app.share) CopyToShare(*app.share, app.os.ProgramDirectory(), app.state.deviceIp.get(), std::string(name));
  return staged;
}

bool ShareHoldsBytes(App& app, const std::string& path, std::string_view bytes) {
  // The size test rejects most wrong files without reading them.
  if (!app.share || app.share->Size(path) != static_cast<std::int64_t>(bytes.size())) return false;
  auto file = app.share->Open(path, OpenMode::Read);
  if (!file) return false;
  std::string block(64 * 1024, '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    // Each read asks for no more than is still expected; a short read only advances done, so a 150
    // KiB file takes at least three reads.
    std::int64_t n = file->Read(block.data(), std::min(block.size(), bytes.size() - done));
    if (n <= 0) return false;
    if (bytes.compare(done, static_cast<size_t>(n), block.data(), static_cast<size_t>(n)) != 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ShareHoldsPayload(App& app, std::string_view name) {
  const Payload* payload = FindPayload(name);
  return payload && ShareHoldsBytes(app, SharePath(app.state.deviceIp.get(), std::string(name)), payload->bytes);
}

}  // namespace velmora
