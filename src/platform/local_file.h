// Plain files on the PC (POSIX), the local half of every ShareFs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/share_fs.h"

namespace velmora::local_file {

// exclusive: create a new file, failing when the name exists (also as a
// dangling link), for temporary names.
std::unique_ptr<FileHandle> Open(const std::filesystem::path& path, OpenMode mode, bool exclusive = false);
// -1 when missing or not a regular file.
std::int64_t Size(const std::filesystem::path& path);
// Missing is success.
bool Delete(const std::filesystem::path& path);

enum class RenameResult { Done, CrossDevice, Failed };
// Replaces the target.
RenameResult Rename(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velmora::local_file
