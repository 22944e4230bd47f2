// What both ShareFs implementations share: telling PC paths from share paths,
// PC file operations, and copy and move across the two sides.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/share_fs.h"
#include "platform/share_unc.h"

namespace velmora {

class ShareFsBase : public ShareFs {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  std::int64_t Size(const std::string& path) override;
  bool Copy(const std::string& from, const std::string& to) override;
  bool Move(const std::string& from, const std::string& to) override;
  bool Delete(const std::string& path) override;

 protected:
  // Where a checked share location really is.
  struct Target {
    enum class Kind { Invalid, Local, Remote } kind = Kind::Invalid;
    std::filesystem::path local;  // Local
    ShareLocation remote;         // Remote
  };
  // A local folder maps to Local (or Invalid); SMB gives Remote.
  virtual Target ResolveShare(const ShareLocation& location) = 0;

  // Remote operations; only called for Remote targets.
  virtual std::unique_ptr<FileHandle> OpenRemote(const ShareLocation&, OpenMode, bool exclusive) = 0;
  virtual std::int64_t SizeRemote(const ShareLocation&) = 0;
  virtual bool DeleteRemote(const ShareLocation&) = 0;
  // Same host; replaces the target.
  virtual bool RenameRemote(const ShareLocation& from, const ShareLocation& to) = 0;
  // Bytes per read and write while copying.
  virtual size_t CopyBlockSize() const { return 1 << 20; }

 private:
  Target Resolve(const std::string& path);
  std::unique_ptr<FileHandle> OpenAt(const Target& t, OpenMode mode, bool exclusive);
  std::int64_t SizeAt(const Target& t);
  bool DeleteAt(const Target& t);
  bool CopyTargets(const Target& from, const Target& to);
  std::unique_ptr<FileHandle> CreateTemporarySibling(const Target& of, Target& temp);
};

}  // namespace velmora
