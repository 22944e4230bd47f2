// Files on the PC and on the appliance's import share.
//
// A path is either a path on the PC or a share path in the program's own UNC
// form: "\\" + device address + "\import\" + name, where name may hold one
// subfolder ("Shoutduck\x"). Implementations: a local folder standing for the
// share (--share-dir) and SMB through libsmbclient. A device address that
// could leave the share (slashes, backslashes, "..", empty) makes every
// operation on that path fail like an unreachable share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Bytes read (0 at end of file), or -1 on error.
  virtual std::int64_t Read(void* buffer, size_t size) = 0;
  // Bytes written, or -1 on error.
  virtual std::int64_t Write(const void* data, size_t size) = 0;
  virtual bool Seek(std::int64_t offset) = 0;
  virtual std::int64_t Size() = 0;
  virtual void Close() = 0;
};

enum class OpenMode { Read, ReadWrite, CreateTruncate };

class ShareFs {
 public:
  virtual ~ShareFs() = default;
  virtual std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) = 0;
  // Size in bytes, -1 when the file is missing or unreachable.
  virtual std::int64_t Size(const std::string& path) = 0;
  // Copy or move, replacing the target; either side may be local or share.
  virtual bool Copy(const std::string& from, const std::string& to) = 0;
  virtual bool Move(const std::string& from, const std::string& to) = 0;
  // Deleting a missing file is not an error.
  virtual bool Delete(const std::string& path) = 0;
};

}  // namespace velmora
