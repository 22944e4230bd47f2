#include "operations/genre_line.h"

namespace velmora {
namespace {

// Position counted from 1 of the first occurrence; 0 when absent.
long long Position(std::string_view line, std::string_view what) {
  size_t at = line.find(what);
  return at == std::string_view::npos ? 0 : static_cast<long long>(at) + 1;
}

// count characters from position `from` (from 1); a negative count gives
// nothing, a count past the end stops there.
std::string Mid(std::string_view line, long long from, long long count) {
  if (count <= 0 || from < 1 || from > static_cast<long long>(line.size())) return {};
  return std::string(line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count)));
}

}  // namespace

bool IsGenreListEnd(std::string_view line) { return line.find("</GENRES>") != std::string_view::npos; }

std::optional<GenreEntry> ParseGenreLine(std::string_view line) {
  long long a = Position(line, "name=");
  if (a == 0) return std::nullopt;
  long long k = Position(line, " keywords=");
  long long e = Position(line, "/>");
  return GenreEntry{Mid(line, a + 6, k - a - 7), Mid(line, k + 11, e - k - 12)};
}

}  // namespace velmora
