/*
 * Implements the ShareFs operations once for both implementations: each path is resolved to a
 * Target that is Local, Remote or Invalid, then handed to local_file functions or the subclass's
 * remote hooks. Invalid targets make every operation fail. Copy writes a temporary sibling and
 * renames it over the target; Move tries a rename first and falls back to copy then delete.
 */
#include "platform/share_fs_base.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/local_file.h"

namespace velmora {

namespace {

// Host and each name compare without case, so "\\Dev\import\A" and "\\dev\import\a" are one file;
// name counts must match.
bool SameRemoteFile(const ShareLocation& a, const ShareLocation& b) {
  if (strcasecmp(a.host.c_str(), b.host.c_str()) != 0 || a.names.size() != b.names.size()) return false;
  for (size_t i = 0; i < a.names.size(); ++i) {
    if (strcasecmp(a.names[i].c_str(), b.names[i].c_str()) != 0) return false;
  }
  return true;
}

// The process id and a process-wide atomic counter keep names apart across processes and threads,
// e.g. "~velmora-4242-0.tmp", then "~velmora-4242-1.tmp".
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return "~velmora-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

// A share path that does not parse and an empty path both give Invalid; any other text is taken as
// a PC path as it stands.
ShareFsBase::Target ShareFsBase::Resolve(const std::string& path) {
  if (IsSharePath(path)) {
    auto location = ParseSharePath(path);
    if (!location) return {};
    return ResolveShare(*location);
  }
  if (path.empty()) return {};
  Target t;
  t.kind = Target::Kind::Local;
  t.local = path;
  return t;
}

std::unique_ptr<FileHandle> ShareFsBase::OpenAt(const Target& t, OpenMode mode, bool exclusive) {
  switch (t.kind) {
    case Target::Kind::Local: return local_file::Open(t.local, mode, exclusive);
    case Target::Kind::Remote: return OpenRemote(t.remote, mode, exclusive);
    case Target::Kind::Invalid: break;
  }
  return nullptr;
}

std::int64_t ShareFsBase::SizeAt(const Target& t) {
  switch (t.kind) {
    case Target::Kind::Local: return local_file::Size(t.local);
    case Target::Kind::Remote: return SizeRemote(t.remote);
    case Target::Kind::Invalid: break;
  }
  return -1;
}

bool ShareFsBase::DeleteAt(const Target& t) {
  switch (t.kind) {
    case Target::Kind::Local: return local_file::Delete(t.local);
    case Target::Kind::Remote: return DeleteRemote(t.remote);
    case Target::Kind::Invalid: break;
  }
  return false;
}

// The create is exclusive so an existing file is never reused; when it fails but a file of that
// name exists, a new name is tried, four names at most.
std::unique_ptr<FileHandle> ShareFsBase::CreateTemporarySibling(const Target& of, Target& temp) {
  // A few tries in case a name is left over from a crashed run.
  for (int attempt = 0; attempt < 4; ++attempt) {
    temp = of;
    if (of.kind == Target::Kind::Local) {
      temp.local = of.local.parent_path() / TemporaryName();
    } else {
      temp.remote = WithLastName(of.remote, TemporaryName());
    }
    if (auto handle = OpenAt(temp, OpenMode::CreateTruncate, true)) return handle;
    if (SizeAt(temp) < 0) break;  // failed for another reason than the name
  }
  return nullptr;
}

std::unique_ptr<FileHandle> ShareFsBase::Open(const std::string& path, OpenMode mode) {
  return OpenAt(Resolve(path), mode, false);
}

std::int64_t ShareFsBase::Size(const std::string& path) { return SizeAt(Resolve(path)); }

bool ShareFsBase::Delete(const std::string& path) { return DeleteAt(Resolve(path)); }

bool ShareFsBase::Copy(const std::string& from, const std::string& to) {
  return CopyTargets(Resolve(from), Resolve(to));
}

// The copy goes to a temporary name beside the target and is renamed over it
// only when complete, so a failure never leaves a half-written target.
bool ShareFsBase::CopyTargets(const Target& from, const Target& to) {
  if (from.kind == Target::Kind::Invalid || to.kind == Target::Kind::Invalid) return false;
  auto source = OpenAt(from, OpenMode::Read, false);
  if (!source) return false;
  Target temp;
  auto sink = CreateTemporarySibling(to, temp);
  if (!sink) return false;

  bool ok = true;
  std::vector<char> block(CopyBlockSize());
  for (;;) {
    // A read of 0 ends the copy; a read error or a short write marks it failed.
    std::int64_t n = source->Read(block.data(), block.size());
    if (n == 0) break;
    if (n < 0 || sink->Write(block.data(), static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  source->Close();
  // The sink's close must succeed too, since a failed close may lose data; the source's close
  // result does not matter.
  ok = sink->Close() && ok;
  if (ok) {
    if (to.kind == Target::Kind::Local) {
      ok = local_file::Rename(temp.local, to.local) == local_file::RenameResult::Done;
    } else {
      ok = RenameRemote(temp.remote, to.remote);
    }
  }
  // After any failure the temporary is removed, so the target stays as it was.
  if (!ok) DeleteAt(temp);
  return ok;
}

// Two PC paths rename, falling to copy only across devices; two share paths on one host try a
// remote rename; mixed sides and different hosts copy then delete. A delete that fails after a
// good copy returns false with both files left.
bool ShareFsBase::Move(const std::string& from, const std::string& to) {
  Target source = Resolve(from);
  Target target = Resolve(to);
  if (source.kind == Target::Kind::Invalid || target.kind == Target::Kind::Invalid) return false;

  // Files only: rename would also move a folder.
  if (source.kind == Target::Kind::Local && local_file::Size(source.local) < 0) return false;

  if (source.kind == Target::Kind::Local && target.kind == Target::Kind::Local) {
    switch (local_file::Rename(source.local, target.local)) {
      case local_file::RenameResult::Done: return true;
      case local_file::RenameResult::Failed: return false;
      case local_file::RenameResult::CrossDevice: break;
    }
  } else if (source.kind == Target::Kind::Remote && target.kind == Target::Kind::Remote &&
             strcasecmp(source.remote.host.c_str(), target.remote.host.c_str()) == 0) {
    // Copy and delete onto the same file would lose it.
    if (SameRemoteFile(source.remote, target.remote)) return SizeRemote(source.remote) >= 0;
    if (RenameRemote(source.remote, target.remote)) return true;
    // A failed rename with the source still present falls through to copy and delete.
    if (SizeRemote(source.remote) < 0) return false;
  }
  // Across volumes: copy, and delete the source only after a whole copy.
  return CopyTargets(source, target) && DeleteAt(source);
}

}  // namespace velmora
