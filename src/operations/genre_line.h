// The genre file as the list shows it: one entry per line, cut out by the
// positions of "name=", " keywords=" and "/>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct GenreEntry {
  std::string name;
  std::string keywords;
  bool operator==(const GenreEntry&) const = default;
};

// Reading stops at the line that holds this, anywhere.
bool IsGenreListEnd(std::string_view line);
// nullopt for a line without "name="; otherwise the row, texts cut by the
// positions (a missing part gives an empty or shortened text, never a fault).
std::optional<GenreEntry> ParseGenreLine(std::string_view line);

}  // namespace velmora
