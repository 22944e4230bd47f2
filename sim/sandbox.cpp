/*
 * Maps appliance paths onto a host folder and keeps simulated owner and mode records for them.
 * Normalize joins a path with the working folder and folds "." and ".." as text. Resolve then
 * walks the result one component at a time, reading symbolic links through Host and splicing their
 * targets back into the queue. Glob expands a pattern by listing the folders that its prefixes
 * resolve to. Meta, SetOwner, SetMode and the tree operations share meta_ under mutex_; they are
 * keyed by resolved path strings, and Current supplies a default for paths that have no record.
 */
#include "sandbox.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmora::sim {
namespace {

// Caps how many links one Resolve call follows; going past it returns nullopt, which is how a
// cycle such as a -> b -> a ends.
constexpr int kMaxLinks = 40;

// Drops empty components, so "//a///b/" gives {"a","b"} and both "" and "/" give an empty deque.
// Resolve uses a deque so it can push link targets onto the front.
std::deque<std::string> SplitPath(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Matches only at a component boundary: "/a" covers "/a" and "/a/b" but not "/ab", and "/" covers
// every path.
bool IsPrefixPath(const std::string& prefix, const std::string& path) {
  if (prefix == "/") return true;
  return path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                            path[prefix.size()] == '/');
}

}  // namespace

// A backslash skips the character after it, so "\*" returns false while "a*" returns true; a lone
// "]" does not count as a glob.
bool HasGlob(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '*' || c == '?' || c == '[') {
      return true;
    }
  }
  return false;
}

// Drops each backslash and keeps the character after it: "a\*b" becomes "a*b". A trailing lone
// backslash is kept as it is.
std::string Unescape(std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
    out += pattern[i];
  }
  return out;
}

// Canonicalising up front makes every Host result start with the real root, with any links inside
// the root path itself already followed.
Sandbox::Sandbox(const fs::path& root) {
  std::error_code ec;
  root_ = fs::canonical(root, ec);
  if (ec || !fs::is_directory(root_)) throw std::invalid_argument("simulator root is not a folder: " + root.string());
}

// Purely textual, with no filesystem access. Example: path "../x/./y" with cwd "/home/u" joins to
// "/home/u/../x/./y", which becomes "/home/x/y". Extra ".." at the top are dropped, so "/.." gives
// "/".
std::string Sandbox::Normalize(std::string_view path, std::string_view cwd) {
  std::string joined;
  if (path.empty() || path.front() != '/') {
    joined.assign(cwd);
    joined += '/';
  }
  joined += path;
  std::vector<std::string> out;
  for (auto& part : SplitPath(joined)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(std::move(part));
  }
  std::string result;
  for (const auto& part : out) result += "/" + part;
  return result.empty() ? "/" : result;
}

// Each component is appended to done and checked with lstat. A link is popped, and its target's
// components are queued ahead of the rest, so a relative target resolves from the link's folder.
// Because ".." on an empty done does nothing and an absolute target clears done, targets such as
// "../../.." or "/../etc" stay under the root.
std::optional<std::string> Sandbox::Resolve(std::string_view path, std::string_view cwd, bool followLast) const {
  std::deque<std::string> rest = SplitPath(Normalize(path, cwd));
  std::vector<std::string> done;
  int links = 0;
  while (!rest.empty()) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    done.push_back(part);
    // Only the final component can skip this, so a link itself can be inspected, removed or
    // renamed.
    if (rest.empty() && !followLast) break;
    std::string current;
    for (const auto& d : done) current += "/" + d;
    struct stat st {};
    // A missing component counts as "not a link", so a path to a file that does not exist yet
    // still resolves and can be created.
    if (::lstat(Host(current).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    if (++links > kMaxLinks) return std::nullopt;
    std::error_code ec;
    fs::path target = fs::read_symlink(Host(current), ec);
    if (ec) return std::nullopt;
    done.pop_back();
    std::string t = target.string();
    // An absolute target restarts from the appliance root, not the host root.
    if (!t.empty() && t.front() == '/') done.clear();
    auto parts = SplitPath(t);
    rest.insert(rest.begin(), parts.begin(), parts.end());
  }
  std::string result;
  for (const auto& d : done) result += "/" + d;
  return result.empty() ? "/" : result;
}

// Leading slashes are stripped so that operator/ appends to root_ instead of replacing it:
// "/etc/x" gives root_/etc/x, and "/" gives root_ itself.
fs::path Sandbox::Host(std::string_view resolved) const {
  std::string_view rel = resolved;
  while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
  return rel.empty() ? root_ : root_ / fs::path(std::string(rel));
}

// Works component by component over a set of prefixes. A literal component is appended unchecked.
// A glob component lists the folder its prefix resolves to, sorts the names and keeps the fnmatch
// hits. A relative pattern starts from prefix "", so its results stay relative. Because of
// FNM_PERIOD, "*" does not match names that begin with a dot.
std::vector<std::string> Sandbox::Glob(std::string_view pattern, std::string_view cwd) const {
  const bool absolute = !pattern.empty() && pattern.front() == '/';
  std::vector<std::string> current{absolute ? "/" : ""};
  auto join = [](const std::string& prefix, const std::string& name) {
    if (prefix.empty()) return name;
    if (prefix.back() == '/') return prefix + name;
    return prefix + "/" + name;
  };
  constexpr std::size_t kMaxMatches = 100000;
  for (const auto& comp : SplitPath(pattern)) {
    std::vector<std::string> next;
    for (const auto& prefix : current) {
      if (!HasGlob(comp)) {
        next.push_back(join(prefix, Unescape(comp)));
        continue;
      }
      // An empty prefix stands for the working folder.
      auto dir = Resolve(prefix.empty() ? "." : prefix, cwd);
      if (!dir) continue;
      std::error_code ec;
      std::vector<std::string> names;
      for (fs::directory_iterator it(Host(*dir), ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
      }
      std::sort(names.begin(), names.end());
      for (const auto& name : names) {
        if (::fnmatch(comp.c_str(), name.c_str(), FNM_PERIOD) == 0 && next.size() < kMaxMatches) {
          next.push_back(join(prefix, name));
        }
      }
    }
    current = std::move(next);
  }
  // Filters out literal components that do not exist. Using followLast false lets a dangling link
  // still count as a match.
  std::vector<std::string> found;
  for (const auto& p : current) {
    auto resolved = Resolve(p, cwd, false);
    struct stat st {};
    if (resolved && ::lstat(Host(*resolved).c_str(), &st) == 0) found.push_back(p);
  }
  return found;
}

FileMeta Sandbox::Current(const std::string& resolved) const {
  auto it = meta_.find(resolved);
  if (it != meta_.end()) return it->second;
  struct stat st {};
  // Example: with no record and a host mode of 0100755, this yields root:root 0755; if lstat
  // fails, it yields 0644.
  unsigned mode = ::lstat(Host(resolved).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  return FileMeta{"root", "root", mode};
}

std::optional<FileMeta> Sandbox::Meta(const std::string& resolved) const {
  struct stat st {};
  // The host check comes before the lock, and a path with no host entry gives nullopt even when a
  // record exists for it.
  if (::lstat(Host(resolved).c_str(), &st) != 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  return Current(resolved);
}

void Sandbox::SetOwner(const std::string& resolved, const std::string& owner, const std::string& group) {
  std::lock_guard lock(mutex_);
  FileMeta m = Current(resolved);
  m.owner = owner;
  // An empty group keeps the current group.
  if (!group.empty()) m.group = group;
  meta_[resolved] = m;
}

void Sandbox::SetMode(const std::string& resolved, unsigned mode) {
  std::lock_guard lock(mutex_);
  FileMeta m = Current(resolved);
  // Keeps only the permission and special bits: 0100644 becomes 0644.
  m.mode = mode & 07777;
  meta_[resolved] = m;
}

void Sandbox::ForgetTree(const std::string& resolved) {
  std::lock_guard lock(mutex_);
  for (auto it = meta_.begin(); it != meta_.end();) {
    // erase returns the next iterator, so the loop neither skips nor revisits entries while
    // removing the whole subtree.
    it = IsPrefixPath(resolved, it->first) ? meta_.erase(it) : std::next(it);
  }
}

// Records under from are renamed by swapping the prefix: with from "/a" and to "/b", "/a/x"
// becomes "/b/x". Records already under to are dropped, so the destination carries only what
// moved. The renamed records are gathered in a separate map and merged at the end, so the loop
// never meets entries it has just created.
void Sandbox::MoveTree(const std::string& from, const std::string& to) {
  std::lock_guard lock(mutex_);
  std::map<std::string, FileMeta> moved;
  for (auto it = meta_.begin(); it != meta_.end();) {
    if (IsPrefixPath(from, it->first)) {
      moved[to + it->first.substr(from.size())] = it->second;
      it = meta_.erase(it);
    } else {
      it = IsPrefixPath(to, it->first) ? meta_.erase(it) : std::next(it);
    }
  }
  meta_.merge(moved);
}

// Unlike MoveTree, records already under to stay unless a copied path overwrites them. The copies
// are gathered first because inserting into meta_ while iterating over it would disturb the loop.
void Sandbox::CopyTree(const std::string& from, const std::string& to) {
  std::lock_guard lock(mutex_);
  std::map<std::string, FileMeta> copied;
  for (const auto& [path, m] : meta_) {
    if (IsPrefixPath(from, path)) copied[to + path.substr(from.size())] = m;
  }
  for (auto& [path, m] : copied) meta_[path] = m;
}

}  // namespace velmora::sim
