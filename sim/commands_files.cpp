// File commands of the appliance shell: cat, more, cp, mv, rm, mkdir, chmod,
// chown, touch, ls, find, tail. All paths go through the sandbox.
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "command_args.h"
#include "commands.h"

namespace fs = std::filesystem;

namespace velmora::sim {
namespace {

// Depth limit for trees: CopyEntry fails below it, ForEachInTree stops descending, and find's
// -maxdepth is clamped to it.
constexpr int kMaxTreeDepth = 64;
// Size of the reads done by SendFile and by the tail -f loop.
constexpr std::size_t kReadBlock = 64 * 1024;

// Lstat looks at a link itself and Stat follows it; both take a resolved sandbox path and work on
// its host counterpart.
bool Lstat(const Shell& sh, const std::string& resolved, struct stat* st) {
  return ::lstat(sh.Host(resolved).c_str(), st) == 0;
}

bool Stat(const Shell& sh, const std::string& resolved, struct stat* st) {
  return ::stat(sh.Host(resolved).c_str(), st) == 0;
}

// False both for a path that did not resolve and for one that is not a directory; links are
// followed.
bool IsDir(const Shell& sh, const std::optional<std::string>& resolved) {
  struct stat st {};
  return resolved && Stat(sh, *resolved, &st) && S_ISDIR(st.st_mode);
}

// Compares whole path components: "/a" holds "/a" and "/a/b" but not "/ab", and "/" holds every
// absolute path.
bool Inside(const std::string& parent, const std::string& path) {
  return path == parent || (path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
                            (parent == "/" || path[parent.size()] == '/'));
}

// Writes a file's bytes to the sink. False when it cannot be read.
bool SendFile(const Shell& sh, const std::string& resolved, Sink& sink) {
  // Only a failed open counts as unreadable; the loop stops at the first read that returns 0 or
  // less, and the function still returns true.
  int fd = ::open(sh.Host(resolved).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string buffer(kReadBlock, '\0');
  ssize_t n;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) sink.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  ::close(fd);
  return true;
}

// Serves both cat and more; each operand is handled on its own, flags are ignored, and the status
// is 1 if any operand failed; with no operands nothing is printed.
int Cat(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  const std::string& name = args[0];
  auto a = ParseArgs(args);
  int status = 0;
  for (const auto& op : a.operands) {
    auto res = sh.Resolve(op);
    struct stat st {};
    // Stat follows links, so a link to a directory is reported as "Is a directory".
    if (!res || !Stat(sh, *res, &st)) {
      io.Err(name + ": " + op + ": No such file or directory\n");
      status = 1;
    } else if (S_ISDIR(st.st_mode)) {
      io.Err(name + ": " + op + ": Is a directory\n");
      status = 1;
    } else if (!SendFile(sh, *res, *io.out)) {
      io.Err(name + ": " + op + ": Permission denied\n");
      status = 1;
    }
  }
  return status;
}

// Copies one entry; links are copied as links so a tree never reaches outside.
bool CopyEntry(const fs::path& from, const fs::path& to, bool recursive, int depth, std::string* error) {
  // The limit counts levels below the entry given to cp, which starts at depth 0.
  if (depth > kMaxTreeDepth) {
    *error = "tree too deep";
    return false;
  }
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  std::error_code ec;
  // Works on host paths; the type comes from lstat, so a link in the source tree is reproduced as
  // a link and never followed.
  if (S_ISLNK(st.st_mode)) {
    // An existing entry at the target is removed first; the error of copy_symlink then decides the
    // result.
    fs::remove(to, ec);
    fs::copy_symlink(from, to, ec);
  } else if (S_ISDIR(st.st_mode)) {
    struct stat dst {};
    // A directory is merged into an existing directory, but it may not replace a file or a link.
    if (::lstat(to.c_str(), &dst) == 0 && !S_ISDIR(dst.st_mode)) {
      *error = "cannot overwrite non-directory with directory";
      return false;
    }
    // An already existing directory at the target is not an error for create_directory.
    fs::create_directory(to, ec);
    if (ec) {
      *error = ec.message();
      return false;
    }
    std::vector<fs::path> children;
    // The children are listed before any of them is copied; the first child that fails stops the
    // copy and its message is kept.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    for (const auto& child : children) {
      if (!CopyEntry(child, to / child.filename(), recursive, depth + 1, error)) return false;
    }
    return true;
  } else if (S_ISREG(st.st_mode)) {
    struct stat dst {};
    // A directory or link at the target is removed first, so copy_file writes a plain file instead
    // of going into or through it.
    if (::lstat(to.c_str(), &dst) == 0 && (S_ISDIR(dst.st_mode) || S_ISLNK(dst.st_mode))) fs::remove(to, ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  } else {
    return true;  // devices and pipes are not copied
  }
  if (ec) *error = ec.message();
  return !ec;
}

// -a implies -r and -p; -p carries over the sandbox owner, group and mode, and without it only the
// mode of the top entry is carried over.
int Cp(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  const bool archive = a.Has('a');
  const bool recursive = archive || a.Has('r') || a.Has('R');
  const bool preserve = archive || a.Has('p');
  if (a.operands.size() < 2) {
    io.Err("cp: missing file operand\n");
    return 1;
  }
  const std::string dest = a.operands.back();
  auto destRes = sh.Resolve(dest);
  const bool destIsDir = IsDir(sh, destRes);
  if (a.operands.size() > 2 && !destIsDir) {
    io.Err("cp: target '" + dest + "' is not a directory\n");
    return 1;
  }
  int status = 0;
  auto& box = sh.appliance().sandbox();
  for (std::size_t i = 0; i + 1 < a.operands.size(); ++i) {
    const std::string& src = a.operands[i];
    // Under -a the source is resolved with the flag false, as mv and rm resolve theirs, and it is
    // then checked with Lstat.
    auto srcRes = sh.Resolve(src, !archive);
    struct stat st {};
    if (!srcRes || !Lstat(sh, *srcRes, &st)) {
      io.Err("cp: cannot stat '" + src + "': No such file or directory\n");
      status = 1;
      continue;
    }
    if (S_ISDIR(st.st_mode) && !recursive) {
      io.Err("cp: omitting directory '" + src + "'\n");
      status = 1;
      continue;
    }
    // For example, cp a.txt /d with /d a directory targets /d/a.txt; otherwise the resolved
    // destination itself is used, and an unresolved one gives "" and the error below.
    std::string target = destIsDir ? JoinPath(*destRes, BaseName(*srcRes)) : destRes.value_or("");
    if (target.empty()) {
      io.Err("cp: cannot create '" + dest + "': No such file or directory\n");
      status = 1;
      continue;
    }
    if (target == *srcRes) {
      io.Err("cp: '" + src + "' and '" + dest + "' are the same file\n");
      status = 1;
      continue;
    }
    // For example, cp -r /x /x/y targets /x/y/x, which lies inside /x and is refused.
    if (S_ISDIR(st.st_mode) && Inside(*srcRes, target)) {
      io.Err("cp: cannot copy a directory, '" + src + "', into itself, '" + dest + "'\n");
      status = 1;
      continue;
    }
    struct stat parent {};
    // Normalizing target + "/.." gives the parent, /d for /d/a.txt, and it must be an existing
    // directory.
    if (!Stat(sh, Sandbox::Normalize(target + "/..", "/"), &parent) || !S_ISDIR(parent.st_mode)) {
      io.Err("cp: cannot create regular file '" + dest + "': No such file or directory\n");
      status = 1;
      continue;
    }
    // The source's metadata is read before the copy and before the target's records are dropped.
    auto sourceMeta = box.Meta(*srcRes);
    std::string error;
    if (!CopyEntry(sh.Host(*srcRes), sh.Host(target), recursive, 0, &error)) {
      io.Err("cp: cannot copy '" + src + "': " + error + "\n");
      status = 1;
      continue;
    }
    // Records for the old target tree are dropped, so only what is set below describes the copy.
    box.ForgetTree(target);
    if (preserve) {
      box.CopyTree(*srcRes, target);
      if (sourceMeta) {
        box.SetOwner(target, sourceMeta->owner, sourceMeta->group);
        box.SetMode(target, sourceMeta->mode);
      }
    } else if (sourceMeta) {
      box.SetMode(target, sourceMeta->mode);
    }
  }
  return status;
}

// Renames on the host and then moves the sandbox records with MoveTree; a source that equals the
// target, or a destination that does not resolve, is skipped without a message.
int Mv(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  if (a.operands.size() < 2) {
    io.Err("mv: missing file operand\n");
    return 1;
  }
  const std::string dest = a.operands.back();
  auto destRes = sh.Resolve(dest);
  const bool destIsDir = IsDir(sh, destRes);
  if (a.operands.size() > 2 && !destIsDir) {
    io.Err("mv: target '" + dest + "' is not a directory\n");
    return 1;
  }
  int status = 0;
  for (std::size_t i = 0; i + 1 < a.operands.size(); ++i) {
    const std::string& src = a.operands[i];
    auto srcRes = sh.Resolve(src, false);
    struct stat st {};
    // The root is reported as if it did not exist, so it can never be moved.
    if (!srcRes || !Lstat(sh, *srcRes, &st) || *srcRes == "/") {
      io.Err("mv: cannot stat '" + src + "': No such file or directory\n");
      status = 1;
      continue;
    }
    std::string target = destIsDir ? JoinPath(*destRes, BaseName(*srcRes)) : destRes.value_or("");
    if (target.empty() || target == *srcRes) continue;
    // For example, mv /a /a/b is refused, because the target lies inside /a.
    if (Inside(*srcRes, target)) {
      io.Err("mv: cannot move '" + src + "' to a subdirectory of itself, '" + dest + "'\n");
      status = 1;
      continue;
    }
    std::error_code ec;
    fs::rename(sh.Host(*srcRes), sh.Host(target), ec);
    if (ec) {
      io.Err("mv: cannot move '" + src + "' to '" + dest + "': " + ec.message() + "\n");
      status = 1;
      continue;
    }
    // Records move only after the host rename has succeeded.
    sh.appliance().sandbox().MoveTree(*srcRes, target);
  }
  return status;
}

// -f turns a missing operand list and missing files into silent successes; -r or -R is needed for
// directories.
int Rm(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  const bool recursive = a.Has('r') || a.Has('R');
  const bool force = a.Has('f');
  if (a.operands.empty()) {
    if (force) return 0;
    io.Err("rm: missing operand\n");
    return 1;
  }
  int status = 0;
  for (const auto& op : a.operands) {
    auto res = sh.Resolve(op, false);
    struct stat st {};
    // The root is refused even under -f, before its existence is checked.
    if (res && *res == "/") {
      io.Err("rm: refusing to remove '/'\n");
      status = 1;
      continue;
    }
    if (!res || !Lstat(sh, *res, &st)) {
      if (!force) {
        io.Err("rm: cannot remove '" + op + "': No such file or directory\n");
        status = 1;
      }
      continue;
    }
    if (S_ISDIR(st.st_mode) && !recursive) {
      io.Err("rm: cannot remove '" + op + "': Is a directory\n");
      status = 1;
      continue;
    }
    std::error_code ec;
    // The operand was resolved with the flag false and remove_all does not follow links, so a link
    // is removed as a link.
    fs::remove_all(sh.Host(*res), ec);
    if (ec) {
      io.Err("rm: cannot remove '" + op + "': " + ec.message() + "\n");
      status = 1;
    }
    // The sandbox records are dropped even when the removal reported an error.
    sh.appliance().sandbox().ForgetTree(*res);
  }
  return status;
}

// With -p an existing directory counts as success, but an existing non-directory is an error even
// then; every creation failure is reported as "No such file or directory".
int Mkdir(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  if (a.operands.empty()) {
    io.Err("mkdir: missing operand\n");
    return 1;
  }
  int status = 0;
  for (const auto& op : a.operands) {
    auto res = sh.Resolve(op);
    std::error_code ec;
    struct stat st {};
    if (res && Lstat(sh, *res, &st)) {
      if (a.Has('p') && S_ISDIR(st.st_mode)) continue;
      io.Err("mkdir: cannot create directory '" + op + "': File exists\n");
      status = 1;
      continue;
    }
    // Under -p, create_directories also makes any missing parents.
    bool made = res && (a.Has('p') ? fs::create_directories(sh.Host(*res), ec) : fs::create_directory(sh.Host(*res), ec));
    if (!made) {
      io.Err("mkdir: cannot create directory '" + op + "': No such file or directory\n");
      status = 1;
    }
  }
  return status;
}

// Octal or symbolic (u+x, go-w, a=r,...) mode; nullopt when it cannot be read.
std::optional<unsigned> ParseMode(const std::string& text, unsigned current) {
  // Octal modes may have at most four digits, for example "755" gives 0755.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '7'; })) {
    if (text.size() > 4) return std::nullopt;
    return static_cast<unsigned>(std::stoul(text, nullptr, 8));
  }
  // Symbolic clauses are separated by commas and applied in order to the current mode. For
  // example, 0644 with "u+x,go-r" becomes 0744 after the first clause and 0700 after the second.
  unsigned mode = current;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned who = 0;
    for (; i < text.size() && std::strchr("ugoa", text[i]); ++i) {
      // u covers the setuid bit and the owner bits, g the setgid bit and the group bits, o the
      // sticky bit and the other bits, and a covers all of them.
      who |= text[i] == 'u' ? 04700u : text[i] == 'g' ? 02070u : text[i] == 'o' ? 01007u : 07777u;
    }
    // Without a who letter every class is affected, so "+x" sets 0111.
    if (who == 0) who = 07777;
    if (i >= text.size() || !std::strchr("+-=", text[i])) return std::nullopt;
    char op = text[i++];
    unsigned bits = 0;
    for (; i < text.size() && text[i] != ','; ++i) {
      switch (text[i]) {
        case 'r': bits |= 0444; break;
        case 'w': bits |= 0222; break;
        // X is taken as plain x, whatever the file type.
        case 'x': case 'X': bits |= 0111; break;
        case 's': bits |= 06000; break;
        case 't': bits |= 01000; break;
        default: return std::nullopt;
      }
    }
    // Only the chosen classes' bits remain, so "o+w" adds just 0002.
    bits &= who;
    if (op == '+') mode |= bits;
    if (op == '-') mode &= ~bits;
    // "=" clears only the chosen classes: 0755 with "o=r" gives 0750 | 0004 = 0754; a clause with
    // no letters after the operator, such as "u=", clears those bits.
    if (op == '=') mode = (mode & ~who) | bits;
    if (i < text.size()) ++i;
  }
  return mode;
}

// Calls fn on the entry first, then on its children when recursion is asked for and lstat shows a
// real directory, so links are never descended.
void ForEachInTree(Shell& sh, const std::string& resolved, bool recursive, int depth,
                   const std::function<void(const std::string&)>& fn) {
  fn(resolved);
  struct stat st {};
  if (!recursive || depth > kMaxTreeDepth || !Lstat(sh, resolved, &st) || !S_ISDIR(st.st_mode)) return;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(sh.Host(resolved), ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // The names are gathered before recursing, so fn may change the directory without disturbing the
  // listing.
  for (const auto& name : names) ForEachInTree(sh, JoinPath(resolved, name), true, depth + 1, fn);
}

int Chmod(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  // A symbolic mode such as "-x" looks like an option; take it back.
  std::vector<std::string> ops = a.operands;
  // For example, "chmod -Rx f" gives the flags "Rx": R is kept as a flag and "-x" is put back in
  // front of the operands as the mode.
  std::string flags;
  for (char f : a.flags) {
    if (f == 'R') flags += f;
  }
  if (a.flags.find_first_not_of("R") != std::string::npos && !ops.empty()) {
    ops.insert(ops.begin(), "-" + a.flags.substr(a.flags.find_first_not_of("R")));
  }
  if (ops.size() < 2) {
    io.Err("chmod: missing operand\n");
    return 1;
  }
  int status = 0;
  auto& box = sh.appliance().sandbox();
  for (std::size_t i = 1; i < ops.size(); ++i) {
    auto res = sh.Resolve(ops[i]);
    struct stat st {};
    if (!res || !Stat(sh, *res, &st)) {
      io.Err("chmod: cannot access '" + ops[i] + "': No such file or directory\n");
      status = 1;
      continue;
    }
    bool bad = false;
    // Each path gets a mode computed from its own current mode, so "+x" turns 0644 into 0755 and
    // 0600 into 0700; paths without sandbox metadata are skipped.
    ForEachInTree(sh, *res, flags.find('R') != std::string::npos, 0, [&](const std::string& path) {
      auto meta = box.Meta(path);
      if (!meta) return;
      auto mode = ParseMode(ops[0], meta->mode);
      if (!mode) {
        bad = true;
        return;
      }
      box.SetMode(path, *mode);
      // The host copy stays readable and writable for the owner of the folder.
      struct stat hst {};
      // For example, a recorded mode of 0444 on a file gives the host copy 0644.
      if (::lstat(sh.Host(path).c_str(), &hst) == 0 && !S_ISLNK(hst.st_mode)) {
        ::chmod(sh.Host(path).c_str(), (*mode & 0777) | (S_ISDIR(hst.st_mode) ? 0700 : 0600));
      }
    });
    // An unreadable mode stops the whole command with status 1, and the later operands are left
    // untouched.
    if (bad) {
      io.Err("chmod: invalid mode: '" + ops[0] + "'\n");
      return 1;
    }
  }
  return status;
}

// Accepts letters, digits, '_', '-' and '.', and at least one character.
bool ValidName(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// Changes only the sandbox records, never the host ownership; -R applies the change through
// ForEachInTree.
int Chown(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  if (a.operands.size() < 2) {
    io.Err("chown: missing operand\n");
    return 1;
  }
  std::string spec = a.operands[0];
  // The first ':' or '.' splits the spec: "ftp.staff" gives ftp and staff, while "a.b:c" gives the
  // group "b:c", which fails the name check.
  auto sep = spec.find_first_of(":.");
  std::string owner = spec.substr(0, sep);
  std::string group = sep == std::string::npos ? "" : spec.substr(sep + 1);
  if (!ValidName(owner) || (!group.empty() && !ValidName(group))) {
    io.Err("chown: invalid user: '" + spec + "'\n");
    return 1;
  }
  int status = 0;
  for (std::size_t i = 1; i < a.operands.size(); ++i) {
    auto res = sh.Resolve(a.operands[i]);
    struct stat st {};
    if (!res || !Stat(sh, *res, &st)) {
      io.Err("chown: cannot access '" + a.operands[i] + "': No such file or directory\n");
      status = 1;
      continue;
    }
    ForEachInTree(sh, *res, a.Has('R'), 0,
                  [&](const std::string& path) { sh.appliance().sandbox().SetOwner(path, owner, group); });
  }
  return status;
}

// Creates missing files and sets the times of existing entries to now; every failure other than a
// directory is reported as "No such file or directory".
int Touch(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  if (a.operands.empty()) {
    io.Err("touch: missing file operand\n");
    return 1;
  }
  int status = 0;
  for (const auto& op : a.operands) {
    auto res = sh.Resolve(op);
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps an open of a FIFO from
    // waiting for a reader.
    int fd = res ? ::open(sh.Host(*res).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644) : -1;
    // A directory cannot be opened for writing; EISDIR sends it to utimensat, which sets its times
    // to now.
    if (fd < 0 && res && errno == EISDIR) {
      ::utimensat(AT_FDCWD, sh.Host(*res).c_str(), nullptr, 0);
      continue;
    }
    if (fd < 0) {
      io.Err("touch: cannot touch '" + op + "': No such file or directory\n");
      status = 1;
      continue;
    }
    ::futimens(fd, nullptr);
    ::close(fd);
  }
  return status;
}

// The type letter is followed by the nine permission bits, read from 0400 downwards; for example,
// a directory with 0754 gives "drwxr-xr--". Special bits are not shown, and links always show
// lrwxrwxrwx.
std::string ModeString(const struct stat& st, unsigned mode) {
  std::string s = S_ISDIR(st.st_mode) ? "d" : S_ISLNK(st.st_mode) ? "l" : S_ISCHR(st.st_mode) ? "c" : "-";
  const char* rwx = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i) s += (mode & (0400u >> i)) ? rwx[i] : '-';
  if (S_ISLNK(st.st_mode)) s = "lrwxrwxrwx";
  return s;
}

// Describes the entry itself, not a link's target; returns an empty string when lstat fails.
std::string LongLine(Shell& sh, const std::string& resolved, const std::string& shown) {
  struct stat st {};
  if (!Lstat(sh, resolved, &st)) return {};
  // Without a sandbox record, the entry is shown as root:root with the host's permission bits.
  auto meta = sh.appliance().sandbox().Meta(resolved).value_or(FileMeta{"root", "root", st.st_mode & 07777});
  char when[32];
  struct tm tm {};
  time_t t = st.st_mtime;
  ::localtime_r(&t, &tm);
  std::strftime(when, sizeof when, "%b %e %H:%M", &tm);
  char line[512];
  // The fields are mode, link count, owner, group, size and local modification time, followed by
  // the shown name.
  std::snprintf(line, sizeof line, "%s %4lu %-8s %-8s %8lld %s ", ModeString(st, meta.mode).c_str(),
                static_cast<unsigned long>(st.st_nlink), meta.owner.c_str(), meta.group.c_str(),
                static_cast<long long>(st.st_size), when);
  std::string out = line + shown;
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    out += " -> " + fs::read_symlink(sh.Host(resolved), ec).string();
  }
  return out + "\n";
}

// -l gives long lines, -a includes dot names, and -d lists directories as entries instead of
// showing their contents.
int Ls(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  auto a = ParseArgs(args);
  const bool lng = a.Has('l');
  const bool all = a.Has('a');
  std::vector<std::string> ops = a.operands;
  if (ops.empty()) ops.push_back(".");
  int status = 0;
  std::vector<std::pair<std::string, std::string>> files;  // resolved, shown
  std::vector<std::pair<std::string, std::string>> dirs;
  for (const auto& op : ops) {
    // Existence is checked without following the last link, but the followed path decides whether
    // the contents are listed, so a link to a directory lists the directory.
    auto res = sh.Resolve(op, false);
    struct stat st {};
    if (!res || !Lstat(sh, *res, &st)) {
      io.Err("ls: " + op + ": No such file or directory\n");
      status = 1;
      continue;
    }
    auto followed = sh.Resolve(op);
    if (!a.Has('d') && IsDir(sh, followed)) {
      dirs.emplace_back(*followed, op);
    } else {
      files.emplace_back(*res, op);
    }
  }
  // Files and -d entries come first, in operand order, then one block per directory.
  for (const auto& [res, shown] : files) io.Out(lng ? LongLine(sh, res, shown) : shown + "\n");
  bool firstBlock = files.empty();
  for (const auto& [res, shown] : dirs) {
    // Headers appear only with more than one operand, separated by a blank line; there is none
    // before the first header when no files were printed.
    if (ops.size() > 1) {
      io.Out(std::string(firstBlock ? "" : "\n") + shown + ":\n");
      firstBlock = false;
    }
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(sh.Host(res), ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      // directory_iterator never yields "." or "..", so -a adds only hidden entries.
      if (all || name[0] != '.') names.push_back(name);
    }
    // The names are sorted by std::sort in plain byte order.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) io.Out(lng ? LongLine(sh, JoinPath(res, name), name) : name + "\n");
  }
  return status;
}

// find PATH... [-maxdepth N] [-name P] [-iname P] [-type f|d|l] [-print] [-exec CMD {} \;]
struct FindTest {
  // Name and IName hold a glob pattern in arg, Type holds "f", "d" or "l", and Exec holds its
  // command words.
  enum class Kind { Name, IName, Type, Print, Exec } kind;
  std::string arg;
  std::vector<std::string> command;
};

// The start paths are the arguments before the first one beginning with '-', or equal to "!" or
// "(". The tests are then applied in order as a chain: the first one that fails skips the rest for
// that entry.
int Find(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  std::vector<std::string> starts;
  std::size_t i = 1;
  for (; i < args.size() && args[i][0] != '-' && args[i] != "!" && args[i] != "("; ++i) starts.push_back(args[i]);
  if (starts.empty()) starts.push_back(".");
  std::vector<FindTest> tests;
  int maxDepth = kMaxTreeDepth;
  bool action = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto need = [&](const char* what) {
      if (i + 1 >= args.size()) {
        io.Err(std::string("find: missing argument to `") + what + "'\n");
        return false;
      }
      return true;
    };
    if (a == "-name" || a == "-iname" || a == "-type") {
      if (!need(a.c_str())) return 1;
      tests.push_back({a == "-name" ? FindTest::Kind::Name : a == "-iname" ? FindTest::Kind::IName : FindTest::Kind::Type,
                       args[++i], {}});
    } else if (a == "-maxdepth") {
      if (!need("-maxdepth")) return 1;
      // A non-numeric value reads as 0; the value is clamped to 0..64, and 0 shows only the start
      // points.
      maxDepth = std::clamp(std::atoi(args[++i].c_str()), 0, kMaxTreeDepth);
    } else if (a == "-print") {
      tests.push_back({FindTest::Kind::Print, {}, {}});
      action = true;
    } else if (a == "-exec") {
      FindTest t{FindTest::Kind::Exec, {}, {}};
      // "+" ends the command just as ";" does, and the command still runs once per entry.
      for (++i; i < args.size() && args[i] != ";" && args[i] != "+"; ++i) t.command.push_back(args[i]);
      if (i >= args.size() || t.command.empty()) {
        io.Err("find: missing argument to `-exec'\n");
        return 1;
      }
      tests.push_back(std::move(t));
      action = true;
    } else {
      io.Err("find: unknown predicate `" + a + "'\n");
      return 1;
    }
  }
  // Without -print or -exec, a -print is appended at the end of the chain.
  if (!action) tests.push_back({FindTest::Kind::Print, {}, {}});

  int status = 0;
  std::function<void(const std::string&, const std::string&, int)> visit =
      [&](const std::string& resolved, const std::string& shown, int depth) {
        struct stat st {};
        if (!Lstat(sh, resolved, &st)) return;
        // At depth 0 the name comes from the operand as typed, so "find . -name ." matches; deeper
        // down it comes from the resolved path.
        const std::string name = depth == 0 ? BaseName(shown) : BaseName(resolved);
        for (const auto& t : tests) {
          bool ok = true;
          switch (t.kind) {
            case FindTest::Kind::Name: ok = ::fnmatch(t.arg.c_str(), name.c_str(), 0) == 0; break;
            case FindTest::Kind::IName: ok = ::fnmatch(t.arg.c_str(), name.c_str(), FNM_CASEFOLD) == 0; break;
            case FindTest::Kind::Type:
              ok = (t.arg == "f" && S_ISREG(st.st_mode)) || (t.arg == "d" && S_ISDIR(st.st_mode)) ||
                   (t.arg == "l" && S_ISLNK(st.st_mode));
              break;
            case FindTest::Kind::Print: io.Out(shown + "\n"); break;
            case FindTest::Kind::Exec: {
              std::vector<std::string> cmd = t.command;
              for (auto& c : cmd) {
                // Every "{}" is replaced by the shown path, also inside a longer word such as
                // "x{}y".
                for (std::size_t p; (p = c.find("{}")) != std::string::npos;) c.replace(p, 2, shown);
              }
              // A command counts as a match only when it exits with 0.
              ok = sh.RunCommand(cmd, io) == 0;
              break;
            }
          }
          if (!ok) break;
        }
        // Descent does not depend on the tests; it stops at maxDepth and at anything lstat does
        // not show as a directory, so links are not followed.
        if (depth >= maxDepth || !Lstat(sh, resolved, &st) || !S_ISDIR(st.st_mode)) return;
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(sh.Host(resolved), ec), end; !ec && it != end; it.increment(ec)) {
          names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        // Children's shown paths grow from the operand: the start "dir/" shows "dir/a", and the
        // start "/" shows "/a".
        for (const auto& n : names) visit(JoinPath(resolved, n), shown == "/" ? "/" + n : shown + "/" + n, depth + 1);
      };
  for (const auto& start : starts) {
    auto res = sh.Resolve(start);
    struct stat st {};
    if (!res || !Lstat(sh, *res, &st)) {
      io.Err("find: '" + start + "': No such file or directory\n");
      status = 1;
      continue;
    }
    std::string shown = start;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    visit(*res, shown, 0);
  }
  return status;
}

// The last n lines of a text.
std::string_view LastLines(std::string_view text, long n) {
  // For example, "a\nb\nc\n" with n = 2 ignores the final line feed, walks back past the line
  // feeds at 3 and 1, and returns "b\nc\n"; asking for more lines than there are returns the whole
  // text.
  if (n <= 0) return {};
  std::size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  std::size_t pos = end;
  while (pos > 0) {
    std::size_t nl = text.rfind('\n', pos - 1);
    if (nl == std::string_view::npos) return text;
    if (--n == 0) return text.substr(nl + 1);
    pos = nl;
  }
  return text;
}

// Takes -n N or -N for the line count (default 10) and -f or -F to follow; any other argument
// counts as a file, and exactly one file is needed.
int Tail(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  bool follow = false;
  long lines = 10;
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-f" || a == "-F") {
      follow = true;
    } else if (a == "-n" && i + 1 < args.size()) {
      // A non-numeric count reads as 0, which prints nothing.
      lines = std::atol(args[++i].c_str());
    } else if (a.size() > 1 && a[0] == '-' && std::isdigit(static_cast<unsigned char>(a[1]))) {
      lines = std::atol(a.c_str() + 1);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 1) {
    io.Err("tail: exactly one file is supported\n");
    return 1;
  }
  auto res = sh.Resolve(files[0]);
  std::string content;
  struct stat st {};
  if (!res || !Stat(sh, *res, &st) || S_ISDIR(st.st_mode)) {
    io.Err("tail: cannot open '" + files[0] + "' for reading: No such file or directory\n");
    // With -f, a missing file is still followed with an offset of 0, so its content appears once
    // it exists.
    if (!follow) return 1;
  } else {
    struct StringSink : Sink {
      std::string text;
      void Write(std::string_view t) override { text += t; }
    } sink;
    SendFile(sh, *res, sink);
    content = std::move(sink.text);
    io.Out(LastLines(content, lines));
  }
  if (!follow) return 0;
  // Follow until Ctrl-C; the file is looked at between short waits.
  off_t offset = static_cast<off_t>(content.size());
  Terminal& term = sh.terminal();
  while (true) {
    // Output is flushed before each wait so it reaches the terminal; the loop ends only when
    // WaitInterrupt reports an interrupt.
    term.Flush();
    if (term.WaitInterrupt(50)) break;
    if (!res) continue;
    struct stat now {};
    if (::stat(sh.Host(*res).c_str(), &now) != 0) continue;
    // A file that has shrunk is read again from its start.
    if (now.st_size < offset) offset = 0;
    if (now.st_size == offset) continue;
    int fd = ::open(sh.Host(*res).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string buffer(kReadBlock, '\0');
    ssize_t n;
    // Reads from the offset up to the current end, block by block, moving the offset past each
    // block written.
    while ((n = ::pread(fd, buffer.data(), buffer.size(), offset)) > 0) {
      io.Out(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      offset += n;
    }
    ::close(fd);
  }
  io.Out("^C\n");
  // 130 is the shell's usual status for a command ended by SIGINT (128 + 2).
  return 130;
}

}  // namespace

const std::vector<CommandEntry>& FileCommands() {
  // "more" maps to Cat, so it prints the whole file without paging; the table is built once, on
  // first use.
  static const std::vector<CommandEntry> table = {
      {"cat", Cat},     {"more", Cat},   {"cp", Cp},   {"mv", Mv},     {"rm", Rm},     {"mkdir", Mkdir},
      {"chmod", Chmod}, {"chown", Chown}, {"touch", Touch}, {"ls", Ls}, {"find", Find}, {"tail", Tail},
  };
  return table;
}

}  // namespace velmora::sim
