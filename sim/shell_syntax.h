// Parser for the plain bash subset of the appliance shell: simple commands,
// quotes, comments, ";", newlines, "&&", "||", redirections (> >> 2> 2>&1),
// if/then/elif/else/fi and for/in/do/done.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::sim {

struct WordPart {
  enum class Quote { None, Single, Double };
  std::string text;
  Quote quote = Quote::None;
};

struct Word {
  std::vector<WordPart> parts;
  // The word as a reserved word ("if", "then", ...) when it is one plain part.
  std::string_view Plain() const;
};

struct Redirect {
  int fd = 1;             // 1 or 2
  bool append = false;
  bool toStdout = false;  // 2>&1
  Word target;
};

struct Node {
  enum class Kind { Simple, List, AndOr, If, For };
  Kind kind = Kind::Simple;
  std::vector<Word> words;       // Simple: the words; For: the items
  std::vector<Redirect> redirects;
  std::vector<std::unique_ptr<Node>> children;  // List, AndOr; If: cond, body, cond, body, ... [else]
  std::vector<bool> andThen;     // AndOr: true for "&&", false for "||", between children
  std::string variable;          // For
};

struct SyntaxError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a whole script or line. Throws SyntaxError with bash's wording.
std::unique_ptr<Node> ParseShell(std::string_view text);

}  // namespace velmora::sim
