// Splitting the program's share paths ("\\host\import\a\b") into parts that
// are safe to hand to a file system or an SMB URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct ShareLocation {
  std::string host;                // a plain host name or IPv4 text
  std::vector<std::string> names;  // folders, then the file; never "." or ".."
};

// True for text in share form: it starts with two backslashes.
bool IsSharePath(std::string_view path);

// Host names and dotted IPv4 text only: labels of letters, digits and
// hyphens. Anything that could change where a path or URL leads is refused.
bool IsPlainHost(std::string_view host);

// nullopt when the path is not a usable share path: not in share form, an
// unsafe host, a share other than "import", no file name, or a name part
// that is "." or ".." or holds a zero byte. Both slash kinds separate names.
std::optional<ShareLocation> ParseSharePath(std::string_view path);

// The same location with a different last name (for temporary siblings).
ShareLocation WithLastName(ShareLocation location, std::string name);

}  // namespace velmora
