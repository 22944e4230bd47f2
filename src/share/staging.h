// Putting payloads into the program directory ("staging") and on to the
// import share. A file that could not be written whole is removed again, so
// no half-written file is ever taken for a good one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

struct App;
struct Payload;

// Writes bytes to the file path (created or truncated); false, with the file
// removed, when it cannot be created or written completely.
bool WriteWholeFile(App& app, const std::filesystem::path& path, std::string_view bytes);

// The payload's bytes into program directory + its name.
bool StagePayload(App& app, const Payload& payload);
// Unknown names fail like a file that cannot be created.
bool StagePayload(App& app, std::string_view name);

// Stage, then move to share root + name when staging succeeded (the move's
// own result is not examined). Returns whether staging succeeded.
bool StageAndMove(App& app, std::string_view name);
// Stage, then copy to share root + name even after a failed staging (then
// whatever file of that name the program directory holds goes). Returns
// whether staging succeeded; the caller deletes the staged file when done.
bool StageAndCopy(App& app, std::string_view name);

// True when the share file holds exactly these bytes. The appliance runs what
// the share holds as root, so a stale or foreign file is never taken for ours.
bool ShareHoldsBytes(App& app, const std::string& path, std::string_view bytes);
// The same for the payload of that name at share root + name.
bool ShareHoldsPayload(App& app, std::string_view name);

}  // namespace velmora
