/*
 * Turns the raw bytes of a settings file into the key/value pairs of one bracketed group.
 * ReadIniGroup first brings the text to UTF-8, then walks it line by line. It tracks whether the
 * most recent group header matches the wanted name and collects trimmed pairs only while it does.
 * The two helpers fold ASCII case and strip blanks for names and values.
 */
#include "app/ini_reader.h"

#include "app/text_encoding.h"

namespace velmora {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::map<std::string, std::string> ReadIniGroup(std::string_view bytes, std::string_view group) {
  std::string text;
  if (bytes.starts_with("\xEF\xBB\xBF"))
    text.assign(bytes.substr(3));
  else
    text = Cp1252ToUtf8(bytes);

  const std::string wanted = Lower(group);
  std::map<std::string, std::string> keys;
  bool inGroup = false;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      // A CR LF pair counts as one break, and a lone CR or LF also ends a line.
      size_t skip = (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
      rest.remove_prefix(end + skip);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::string_view name = line.substr(1);
      // Without a closing bracket the rest of the line is the name, so "[Startwerte" still opens
      // the group.
      name = name.substr(0, name.find(']'));
      inGroup = Lower(name) == wanted;
      continue;
    }
    if (!inGroup) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key = Lower(TrimBlanks(line.substr(0, eq)));
    // try_emplace keeps the first value: "User = a" followed by "user = b" yields "a", even when a
    // repeated group header reopens the group.
    keys.try_emplace(key, std::string(TrimBlanks(line.substr(eq + 1))));
  }
  return keys;
}

}  // namespace velmora
