// The song rule of the job database: which records are songs and what of
// them is shown. The database is the appliance's own format; only this text
// rule is applied to it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace velmora {

class FileHandle;

// A record longer than this is judged on its first kMaxJobRecord bytes.
inline constexpr std::size_t kMaxJobRecord = 64 * 1024;

// After removing blanks at both ends: "data" at character 3 or else 4
// (counting from 1) makes a song; the shown text runs from there up to the
// record's last character but one.
std::optional<std::string_view> SongText(std::string_view record);

// Streams the file record by record (memory stays bounded) and calls onSong
// for every song. Returns the number of songs.
long long AnalyseJobRecords(FileHandle& file, const std::function<void(std::string_view)>& onSong);

}  // namespace velmora
