// Appliance paths over a host folder. Every appliance path is resolved inside
// the root: "..", absolute paths and symbolic links never lead outside it.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator.h"

namespace velmora::sim {

class Sandbox {
 public:
  explicit Sandbox(const std::filesystem::path& root);

  const std::filesystem::path& root() const { return root_; }

  // Absolute appliance path without ".", ".." or duplicate slashes; ".."
  // stops at "/". A relative path is taken from cwd.
  static std::string Normalize(std::string_view path, std::string_view cwd);

  // Normalises and follows symbolic links inside the root (the last component
  // only when followLast). nullopt for a link loop.
  std::optional<std::string> Resolve(std::string_view path, std::string_view cwd, bool followLast = true) const;

  // Host path of a resolved appliance path.
  std::filesystem::path Host(std::string_view resolved) const;

  // Expands a pattern whose quoted characters are escaped with a backslash.
  // Returns the matching paths, sorted, in the form written (relative stays
  // relative); empty when nothing matches.
  std::vector<std::string> Glob(std::string_view pattern, std::string_view cwd) const;

  // Owner and mode. A file without a record is root:root with its host mode.
  std::optional<FileMeta> Meta(const std::string& resolved) const;
  void SetOwner(const std::string& resolved, const std::string& owner, const std::string& group);
  void SetMode(const std::string& resolved, unsigned mode);
  void ForgetTree(const std::string& resolved);
  void MoveTree(const std::string& from, const std::string& to);
  void CopyTree(const std::string& from, const std::string& to);

 private:
  FileMeta Current(const std::string& resolved) const;  // caller holds mutex_

  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::map<std::string, FileMeta> meta_;
};

bool HasGlob(std::string_view pattern);
std::string Unescape(std::string_view pattern);

}  // namespace velmora::sim
