/*
 * Turns shell text into a Node tree in two passes. Lexer cuts the text into words with per-part
 * quoting, operators, newlines and a final End token. Parser then descends recursively over the
 * tokens: a List of AndOr chains of Commands, where a command is a simple command or an if or for
 * compound, each possibly followed by redirections. Reserved words count only as unquoted
 * single-part words in command position. Errors are thrown as SyntaxError with bash-style
 * messages, and pipes, input redirection, parentheses and ";;" are rejected rather than parsed.
 */
#include "shell_syntax.h"

#include <cctype>

namespace velmora::sim {
namespace {

// Bounds the List recursion, so deeply nested if/for text gives an error instead of recursing
// without limit.
constexpr int kMaxNesting = 64;

// word is filled only for Word tokens and op only for Op tokens.
struct Token {
  enum class Type { Word, Op, Newline, End };
  Type type = Type::End;
  Word word;
  std::string op;
};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    while (true) {
      SkipBlanks();
      if (i_ >= s_.size()) break;
      char c = s_[i_];
      // '#' starts a comment only where a token would start, so "a#b" stays one word.
      if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        continue;
      }
      if (c == '\n') {
        ++i_;
        tokens.push_back({Token::Type::Newline, {}, {}});
        continue;
      }
      if (IsOpStart(c)) {
        tokens.push_back(Operator(""));
        continue;
      }
      tokens.push_back(WordToken());
      // "2>" directly after the word "2" is a redirection of standard error.
      Token& last = tokens.back();
      // "2>f" lexes the word "2", sees '>', and becomes operator "2>". "2>>" and "2>&1" work the
      // same way. "a2>f" and a quoted "2" are not affected, because their Plain is not "2".
      if (last.type == Token::Type::Word && last.word.Plain() == "2" && i_ < s_.size() && s_[i_] == '>') {
        last = Operator("2");
      }
    }
    tokens.push_back({Token::Type::End, {}, {}});
    return tokens;
  }

 private:
  static bool IsOpStart(char c) { return c == ';' || c == '&' || c == '|' || c == '>' || c == '<' || c == '(' || c == ')'; }

  void SkipBlanks() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else if (c == '\\' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n') {
        i_ += 2;
      } else {
        break;
      }
    }
  }

  // Longer operators are tried first, so ">>" and ">&1" win over ">", and "&&" wins over "&". With
  // prefix "2", ">&1" yields "2>&1".
  Token Operator(std::string prefix) {
    auto take = [&](std::string_view op) {
      if (s_.substr(i_, op.size()) == op) {
        i_ += op.size();
        return true;
      }
      return false;
    };
    Token t{Token::Type::Op, {}, {}};
    for (std::string_view op : {">&1", ">>", "&&", "||", ";;", ">", "<", ";", "&", "|", "(", ")"}) {
      if (take(op)) {
        t.op = prefix + std::string(op);
        return t;
      }
    }
    t.op = prefix + std::string(1, s_[i_++]);
    return t;
  }

  Token WordToken() {
    Token t{Token::Type::Word, {}, {}};
    auto& parts = t.word.parts;
    auto add = [&](WordPart::Quote q, std::string_view text) {
      if (!parts.empty() && parts.back().quote == q) {
        parts.back().text += text;
      } else {
        parts.push_back({std::string(text), q});
      }
    };
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || IsOpStart(c)) break;
      if (c == '\'') {
        std::size_t end = s_.find('\'', i_ + 1);
        if (end == std::string_view::npos) throw SyntaxError("unexpected EOF while looking for matching `''");
        add(WordPart::Quote::Single, s_.substr(i_ + 1, end - i_ - 1));
        i_ = end + 1;
      } else if (c == '"') {
        ++i_;
        bool closed = false;
        while (i_ < s_.size()) {
          char d = s_[i_];
          if (d == '"') {
            closed = true;
            ++i_;
            break;
          }
          if (d == '\\' && i_ + 1 < s_.size() && std::string_view("\\\"$`\n").find(s_[i_ + 1]) != std::string_view::npos) {
            if (s_[i_ + 1] != '\n') add(WordPart::Quote::Single, s_.substr(i_ + 1, 1));
            i_ += 2;
            continue;
          }
          add(WordPart::Quote::Double, s_.substr(i_, 1));
          ++i_;
        }
        if (!closed) throw SyntaxError("unexpected EOF while looking for matching `\"'");
        // Guarantees that a quoted word has a quoted part even when it is empty. So "" yields one
        // empty argument, and fi"" is not read as a reserved word.
        if (parts.empty() || parts.back().quote == WordPart::Quote::None) add(WordPart::Quote::Double, "");
      } else if (c == '\\') {
        if (i_ + 1 >= s_.size()) {
          ++i_;
          continue;
        }
        if (s_[i_ + 1] != '\n') add(WordPart::Quote::Single, s_.substr(i_ + 1, 1));
        i_ += 2;
      } else {
        add(WordPart::Quote::None, s_.substr(i_, 1));
        ++i_;
      }
    }
    return t;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  // The top-level list has no terminators, so a stray "fi" or "done" is left over and reported
  // here.
  std::unique_ptr<Node> Script() {
    auto list = List({});
    if (Peek().type != Token::Type::End) Unexpected();
    return list;
  }

 private:
  const Token& Peek() const { return t_[pos_]; }
  bool AtReserved(std::string_view word) const {
    return Peek().type == Token::Type::Word && Peek().word.Plain() == word;
  }
  bool AtAnyReserved(const std::vector<std::string_view>& words) const {
    for (auto w : words) {
      if (AtReserved(w)) return true;
    }
    return false;
  }
  [[noreturn]] void Unexpected() const {
    const Token& t = Peek();
    std::string what = t.type == Token::Type::End ? "end of file"
                       : t.type == Token::Type::Newline ? "newline"
                       : t.type == Token::Type::Op ? t.op
                                                   : std::string(t.word.Plain());
    // A quoted word is shown as empty, since its Plain is empty.
    if (t.type == Token::Type::End) throw SyntaxError("syntax error: unexpected end of file");
    throw SyntaxError("syntax error near unexpected token `" + what + "'");
  }
  void SkipNewlines() {
    while (Peek().type == Token::Type::Newline) ++pos_;
  }
  void Expect(std::string_view reserved) {
    // Skipping newlines first lets "then", "do" and "fi" stand on their own lines.
    SkipNewlines();
    if (!AtReserved(reserved)) Unexpected();
    ++pos_;
  }

  // A sequence of and-or lists up to one of the terminators (or the end).
  std::unique_ptr<Node> List(const std::vector<std::string_view>& terminators) {
    // A ";" is skipped only after at least one child, so a leading ";" reaches Command and is
    // reported. "&" is consumed exactly like ";", and nothing in the node records which was used.
    // On a throw, depth_ is not restored, but parsing stops anyway.
    if (++depth_ > kMaxNesting) throw SyntaxError("syntax error: nesting too deep");
    auto list = std::make_unique<Node>();
    list->kind = Node::Kind::List;
    while (true) {
      while (Peek().type == Token::Type::Newline || (Peek().type == Token::Type::Op && Peek().op == ";" && !list->children.empty())) ++pos_;
      if (Peek().type == Token::Type::End || AtAnyReserved(terminators)) break;
      list->children.push_back(AndOr());
      const Token& t = Peek();
      if (t.type == Token::Type::Op && (t.op == ";" || t.op == "&")) {
        ++pos_;
      } else if (t.type != Token::Type::Newline && t.type != Token::Type::End && !AtAnyReserved(terminators)) {
        Unexpected();
      }
    }
    --depth_;
    return list;
  }

  std::unique_ptr<Node> AndOr() {
    auto first = Command();
    // andThen[k] holds the operator before children[k+1]. Newlines after "&&" or "||" are skipped,
    // so a chain may continue on the next line.
    if (!(Peek().type == Token::Type::Op && (Peek().op == "&&" || Peek().op == "||"))) return first;
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::AndOr;
    node->children.push_back(std::move(first));
    while (Peek().type == Token::Type::Op && (Peek().op == "&&" || Peek().op == "||")) {
      node->andThen.push_back(Peek().op == "&&");
      ++pos_;
      SkipNewlines();
      node->children.push_back(Command());
    }
    return node;
  }

  std::unique_ptr<Node> Command() {
    if (Peek().type == Token::Type::Op && Peek().op == "|") Unexpected();
    std::unique_ptr<Node> node;
    if (AtReserved("if")) {
      node = If();
    } else if (AtReserved("for")) {
      node = For();
    } else {
      node = std::make_unique<Node>();
      node->kind = Node::Kind::Simple;
    }
    // Words and redirections of a simple command; only redirections after a compound one.
    while (true) {
      const Token& t = Peek();
      if (t.type == Token::Type::Word) {
        if (node->kind != Node::Kind::Simple) Unexpected();
        // A reserved word ends the command only in first position, so the enclosing List sees its
        // terminator, while "echo fi" keeps fi as an argument. Any word after a compound, as in
        // "fi x", is an error.
        if (node->words.empty() && AtAnyReserved({"then", "else", "elif", "fi", "do", "done", "in"})) break;
        node->words.push_back(t.word);
        ++pos_;
      } else if (t.type == Token::Type::Op && IsRedirect(t.op)) {
        Redirect r;
        // Example: "2>>" gives fd 2 with append, and ">&1" gives fd 1 with toStdout, which takes
        // no target word.
        r.fd = t.op[0] == '2' ? 2 : 1;
        r.append = t.op.find(">>") != std::string::npos;
        r.toStdout = t.op == "2>&1" || t.op == ">&1";
        ++pos_;
        if (!r.toStdout) {
          if (Peek().type != Token::Type::Word) Unexpected();
          r.target = Peek().word;
          ++pos_;
        }
        node->redirects.push_back(std::move(r));
      } else if (t.type == Token::Type::Op && (t.op == "|" || t.op == "<" || t.op == "(" || t.op == ")" || t.op == ";;")) {
        throw SyntaxError("`" + t.op + "' is not supported by this shell");
      } else {
        break;
      }
    }
    // Rejects empty commands, as in "&& x" or a lone ";" at the start.
    if (node->kind == Node::Kind::Simple && node->words.empty() && node->redirects.empty()) Unexpected();
    return node;
  }

  static bool IsRedirect(const std::string& op) {
    return op == ">" || op == ">>" || op == "2>" || op == "2>>" || op == "2>&1" || op == ">&1";
  }

  std::unique_ptr<Node> If() {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::If;
    ++pos_;  // if
    while (true) {
      // Children are stored as condition and body pairs, with an optional final else list,
      // matching what ExecNode expects.
      node->children.push_back(List({"then"}));
      Expect("then");
      node->children.push_back(List({"elif", "else", "fi"}));
      if (AtReserved("elif")) {
        ++pos_;
        continue;
      }
      if (AtReserved("else")) {
        ++pos_;
        node->children.push_back(List({"fi"}));
      }
      Expect("fi");
      return node;
    }
  }

  std::unique_ptr<Node> For() {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::For;
    ++pos_;  // for
    if (Peek().type != Token::Type::Word) Unexpected();
    node->variable = std::string(Peek().word.Plain());
    if (node->variable.empty() || !IsNameChar(node->variable[0])) Unexpected();
    ++pos_;
    // Without "in", the word list stays empty and the body runs zero times. The ";" before "do" is
    // optional, and Expect skips any newlines.
    if (AtReserved("in")) {
      ++pos_;
      while (Peek().type == Token::Type::Word) {
        node->words.push_back(Peek().word);
        ++pos_;
      }
    }
    if (Peek().type == Token::Type::Op && Peek().op == ";") ++pos_;
    Expect("do");
    node->children.push_back(List({"done"}));
    Expect("done");
    return node;
  }

  std::vector<Token> t_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::string_view Word::Plain() const {
  // Returns empty text for any quoted or multi-part word, so quoting a keyword or "2" makes it an
  // ordinary word.
  if (parts.size() == 1 && parts[0].quote == WordPart::Quote::None) return parts[0].text;
  return {};
}

std::unique_ptr<Node> ParseShell(std::string_view text) {
  Lexer lexer(text);
  // The whole text is lexed before parsing begins, so an unclosed quote is reported ahead of any
  // grammar error.
  Parser parser(lexer.Run());
  return parser.Script();
}

}  // namespace velmora::sim
