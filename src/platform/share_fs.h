// Files on the PC and on the appliance's import share.
//
// A path is either a path on the PC or a share path in the program's own UNC
// form: "\\" + device address + "\import\" + name, where name may hold one
// subfolder ("Shoutduck\x"). Implementations: a local folder standing for the
// share (--share-dir) and SMB through libsmbclient. A device address that
// could leave the share (slashes, backslashes, "..", empty, anything but a
// plain host name or IPv4 text) makes every operation on that path fail like
// an unreachable share.
//
// One ShareFs may be used from several threads at once. A FileHandle is used
// by one thread at a time and may outlive the ShareFs that opened it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Bytes read (0 at end of file), or -1 on error.
  virtual std::int64_t Read(void* buffer, size_t size) = 0;
  // Bytes written (all of them unless an error stopped it), or -1 on error.
  virtual std::int64_t Write(const void* data, size_t size) = 0;
  // Absolute position from the start of the file.
  virtual bool Seek(std::int64_t offset) = 0;
  virtual std::int64_t Size() = 0;
  // False when the file could not be closed cleanly (data may be lost).
  // Destroying an open handle closes it too.
  virtual bool Close() = 0;
};

// Read: existing file. ReadWrite: existing file, for update in place.
// CreateTruncate: created or emptied, readable and writable.
enum class OpenMode { Read, ReadWrite, CreateTruncate };

class ShareFs {
 public:
  virtual ~ShareFs() = default;
  // nullptr when the file cannot be opened (missing, unreachable, refused).
  virtual std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) = 0;
  // Size in bytes, -1 when the file is missing or unreachable.
  virtual std::int64_t Size(const std::string& path) = 0;
  // Copy or move, replacing the target; either side may be local or share.
  // A failed copy leaves the target as it was.
  virtual bool Copy(const std::string& from, const std::string& to) = 0;
  virtual bool Move(const std::string& from, const std::string& to) = 0;
  // Deleting a missing file is not an error.
  virtual bool Delete(const std::string& path) = 0;
};

struct ShareConfig {
  // --share-dir: this folder stands for every device's import share.
  std::optional<std::filesystem::path> localDir;
  // --smb-port: 0 tries the standard ports (445, then 139).
  std::uint16_t smbPort = 0;
  // Empty user: guest. The password stays in memory only.
  std::string user;
  std::string password;
  std::string workgroup;
  // Upper bound of one SMB request.
  int timeoutMs = 10000;
};

// The local folder when config.localDir is set, otherwise SMB. Never nullptr.
std::unique_ptr<ShareFs> MakeShareFs(const ShareConfig& config);

}  // namespace velmora
