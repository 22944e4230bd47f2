#include "platform/share_local.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/share_fs_base.h"

namespace velmora {

namespace {

// The entry of folder that matches name without regard to case, preferring
// the exact spelling, like an SMB server; name itself when none does (a file
// about to be created).
std::string MatchEntry(const std::filesystem::path& folder, const std::string& name) {
  struct stat st;
  if (::lstat((folder / name).c_str(), &st) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return name;
  std::string best;
  while (dirent* entry = ::readdir(dir)) {
    // Several spellings can exist on Linux: take the smallest, so every call agrees.
    if (strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || best > entry->d_name)) best = entry->d_name;
  }
  ::closedir(dir);
  return best.empty() ? name : best;
}

bool IsInside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto rel = path.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

class LocalFolderShareFs : public ShareFsBase {
 public:
  explicit LocalFolderShareFs(std::filesystem::path root) : root_(std::move(root)) {}

 protected:
  Target ResolveShare(const ShareLocation& location) override {
    std::error_code ec;
    auto root = std::filesystem::canonical(root_, ec);
    if (ec) return {};  // the folder is gone: like an unreachable share
    std::filesystem::path path = root;
    for (const auto& name : location.names) path /= MatchEntry(path, name);
    // Links inside the folder must not lead out of it.
    auto real = std::filesystem::weakly_canonical(path, ec);
    if (ec || !IsInside(real, root)) return {};
    Target t;
    t.kind = Target::Kind::Local;
    t.local = path;
    return t;
  }

  // Never reached: every share location maps to a local file.
  std::unique_ptr<FileHandle> OpenRemote(const ShareLocation&, OpenMode, bool) override { return nullptr; }
  std::int64_t SizeRemote(const ShareLocation&) override { return -1; }
  bool DeleteRemote(const ShareLocation&) override { return false; }
  bool RenameRemote(const ShareLocation&, const ShareLocation&) override { return false; }

 private:
  std::filesystem::path root_;
};

}  // namespace

std::unique_ptr<ShareFs> MakeLocalFolderShareFs(std::filesystem::path root) {
  return std::make_unique<LocalFolderShareFs>(std::move(root));
}

}  // namespace velmora
