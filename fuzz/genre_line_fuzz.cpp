// Lines of the genre file from the share: any bytes give a row or none, cut
// out of the line itself. A line in the file's own entry form must give back
// exactly the name and keywords that were put in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "operations/genre_line.h"

namespace {

bool Inside(std::string_view part, std::string_view line) { return part.empty() || line.find(part) != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto entry = velmora::ParseGenreLine(line);
  FUZZ_CHECK(entry.has_value() == (line.find("name=") != std::string_view::npos));
  if (entry) {
    FUZZ_CHECK(Inside(entry->name, line));
    FUZZ_CHECK(Inside(entry->keywords, line));
  }

  // The input split in two at its first '|' gives a name and keywords.
  const size_t bar = line.find('|');
  if (bar == std::string_view::npos) return 0;
  const std::string_view name = line.substr(0, bar), keywords = line.substr(bar + 1);
  for (std::string_view part : {name, keywords})
    for (std::string_view marker : {"name=", " keywords=", "/>", "</GENRES>", "\"", "\n", "\r"})
      if (part.find(marker) != std::string_view::npos) return 0;
  const std::string entryLine =
      "\t<ENTRY name=\"" + std::string(name) + "\" keywords=\"" + std::string(keywords) + "\"/> <!-- note -->";
  const auto parsed = velmora::ParseGenreLine(entryLine);
  FUZZ_CHECK(parsed && parsed->name == name && parsed->keywords == keywords);
  FUZZ_CHECK(!velmora::IsGenreListEnd(entryLine));
  return 0;
}
