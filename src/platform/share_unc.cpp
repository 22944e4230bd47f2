/*
 * Checks and splits the program's share paths: ParseSharePath accepts only a plain host and the
 * share "import" and drops empty names, and WithLastName swaps the file name for temporary
 * siblings.
 */
#include "platform/share_unc.h"

#include <algorithm>

namespace velmora {

namespace {

// Folds only ASCII A to Z; other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsSharePath(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

bool IsPlainHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  while (start <= host.size()) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!ok) return false;
    }
    start = end + 1;
  }
  return true;
}

std::optional<ShareLocation> ParseSharePath(std::string_view path) {
  if (!IsSharePath(path)) return std::nullopt;
  // The address ends at the first backslash only: a slash in it is refused
  // with the address, never taken as a separator ("\\a/..\import\x").
  size_t hostEnd = path.find('\\', 2);
  if (hostEnd == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> parts{path.substr(2, hostEnd - 2)};
  size_t i = hostEnd + 1;
  // Running to i == size adds an empty part after a trailing separator, which the loop below skips
  // and the final check refuses.
  while (i <= path.size()) {
    size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  // Host, share and at least one name are needed.
  if (parts.size() < 3) return std::nullopt;
  if (!IsPlainHost(parts[0]) || !EqualsIgnoringCase(parts[1], "import")) return std::nullopt;

  ShareLocation location{std::string(parts[0]), {}};
  for (size_t k = 2; k < parts.size(); ++k) {
    std::string_view name = parts[k];
    if (name.empty()) continue;  // doubled or trailing separators
    if (name == "." || name == ".." || name.find('\0') != std::string_view::npos) return std::nullopt;
    location.names.emplace_back(name);
  }
  // A trailing separator names a folder, not a file.
  if (location.names.empty() || IsSeparator(path.back())) return std::nullopt;
  return location;
}

// names must be non-empty, as every location from ParseSharePath is.
ShareLocation WithLastName(ShareLocation location, std::string name) {
  location.names.back() = std::move(name);
  return location;
}

}  // namespace velmora
