/*
 * Interprets parsed command trees for the appliance's simulated shell. RunLine and RunScript parse
 * text with ParseShell and pass the tree to Exec, which opens any output redirections as FileSinks
 * before ExecNode dispatches on the node kind. Simple commands have their words expanded
 * (variables, "~", and globs through the sandbox) and are run by RunCommand, which looks up
 * built-ins by name or by path. Status, variables, positional arguments, the working folder and
 * exiting_ live in the Shell and are shared by every node of one run. Scripts run in a child Shell
 * that copies the working folder but not the variables.
 */
#include "shell.h"

#include "commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

#include "sandbox.h"

namespace velmora::sim {
namespace {

// RunScript refuses to go deeper than this, so a script that runs itself ends with an error.
constexpr int kMaxScriptDepth = 8;
// RunLine resets the counter for each line, and each RunScript child starts its own count at zero.
constexpr long kMaxSteps = 200000;  // commands per line or script, against runaway scripts

// Example: "A_1" is a name, while "1A", "" and "a-b" are not.
bool IsName(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Escapes glob characters and backslashes so that quoted text matches literally in Sandbox::Glob,
// where fnmatch and Unescape read the escapes: "a*b" becomes "a\*b".
std::string EscapeGlob(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Owns the descriptor and closes it on destruction. Write loops because write may accept only part
// of the text; an error or a zero-byte write drops the rest.
class FileSink : public Sink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  ~FileSink() override { ::close(fd_); }
  void Write(std::string_view text) override {
    while (!text.empty()) {
      ssize_t n = ::write(fd_, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

}  // namespace

Shell::Shell(Appliance& appliance, Terminal& terminal, std::string home)
    : appliance_(appliance), terminal_(terminal), home_(std::move(home)), cwd_(home_) {}

std::string Shell::Prompt() const {
  std::string dir = cwd_;
  // Example: with home "/root", cwd "/root/x" shows "~/x", while "/rootx" is shown in full. A home
  // of "/" is only abbreviated when cwd equals it.
  if (cwd_ == home_) {
    dir = "~";
  } else if (home_ != "/" && cwd_.size() > home_.size() && cwd_.compare(0, home_.size(), home_) == 0 &&
             cwd_[home_.size()] == '/') {
    dir = "~" + cwd_.substr(home_.size());
  }
  return appliance_.options().hostName + ":" + dir + "# ";
}

std::optional<std::string> Shell::Resolve(std::string_view path, bool followLast) const {
  return appliance_.sandbox().Resolve(path, cwd_, followLast);
}

void Shell::RequestExit(int status) {
  status_ = status;
  exiting_ = true;
}

void Shell::RunLine(std::string_view line) {
  Io io{&terminal_, &terminal_};
  std::unique_ptr<Node> tree;
  try {
    tree = ParseShell(line);
  } catch (const SyntaxError& e) {
    io.Err(std::string("bash: ") + e.what() + "\n");
    // A syntax error sets status 2 and runs nothing from the line.
    status_ = 2;
    return;
  }
  steps_ = 0;
  exiting_ = false;
  Exec(*tree, io);
  // Logout is only requested by a top-level shell. exiting_ is cleared afterwards so that the next
  // line runs.
  if (exiting_ && depth_ == 0) terminal_.Logout();
  exiting_ = false;
}

int Shell::RunScript(std::string_view text, std::string_view name, std::vector<std::string> args, const Io& io) {
  if (depth_ >= kMaxScriptDepth) {
    io.Err("bash: " + std::string(name) + ": scripts nested too deeply\n");
    return 1;
  }
  std::unique_ptr<Node> tree;
  try {
    tree = ParseShell(text);
  } catch (const SyntaxError& e) {
    io.Err(std::string(name) + ": " + e.what() + "\n");
    return 2;
  }
  // The child shares the appliance, terminal and home but starts with empty variables. Its cwd
  // changes do not come back, and an exit inside the script sets only the child's exiting_, ending
  // the script but not the caller.
  Shell child(appliance_, terminal_, home_);
  child.cwd_ = cwd_;
  child.depth_ = depth_ + 1;
  child.args_ = std::move(args);
  // Putting name first makes $0 the script name and $1 onward its arguments.
  child.args_.insert(child.args_.begin(), std::string(name));
  child.Exec(*tree, io);
  return child.status_;
}

int Shell::Exec(const Node& node, const Io& io) {
  // Once an exit has been requested, every remaining node returns at once with the current status.
  if (exiting_) return status_;
  if (node.redirects.empty()) return status_ = ExecNode(node, io);
  // Sinks are indexed by fd (1 or 2) and stay open until ExecNode returns. A second redirection of
  // the same fd replaces, and so closes, the earlier file.
  std::unique_ptr<Sink> files[3];
  Io redirected = io;
  for (const auto& r : node.redirects) {
    // Redirections apply in order, so "> f 2>&1" sends both streams to f, while "2>&1 > f" leaves
    // errors on the earlier output.
    if (r.toStdout) {
      redirected.err = redirected.out;
      continue;
    }
    auto words = ExpandWords({r.target});
    if (words.size() != 1) {
      io.Err("bash: ambiguous redirect\n");
      return status_ = 1;
    }
    const std::string& target = words[0];
    auto resolved = Resolve(target);
    struct stat st {};
    // stat follows links, so a link to a folder is refused as well.
    if (resolved && ::stat(Host(*resolved).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      io.Err("bash: " + target + ": Is a directory\n");
      return status_ = 1;
    }
    // Resolve has already followed links inside the root. O_NOFOLLOW makes the open fail instead
    // of following a link found at the host path, and any failure is reported as a missing file.
    int fd = resolved ? ::open(Host(*resolved).c_str(),
                               O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (r.append ? O_APPEND : O_TRUNC), 0644)
                      : -1;
    if (fd < 0) {
      io.Err("bash: " + target + ": No such file or directory\n");
      return status_ = 1;
    }
    files[r.fd] = std::make_unique<FileSink>(fd);
    (r.fd == 2 ? redirected.err : redirected.out) = files[r.fd].get();
  }
  return status_ = ExecNode(node, redirected);
}

int Shell::ExecNode(const Node& node, const Io& io) {
  switch (node.kind) {
    case Node::Kind::Simple:
      return ExecSimple(node, io);
    case Node::Kind::List: {
      // An empty list, such as a blank line, keeps the previous status.
      int status = status_;
      for (const auto& child : node.children) {
        if (exiting_) break;
        status = Exec(*child, io);
      }
      return status;
    }
    case Node::Kind::AndOr: {
      int status = Exec(*node.children[0], io);
      for (std::size_t i = 1; i < node.children.size() && !exiting_; ++i) {
        // andThen[i-1] is true for "&&". In "a && b || c", if a returns 1 then b is skipped,
        // status stays 1, and c runs.
        if (node.andThen[i - 1] == (status == 0)) status = Exec(*node.children[i], io);
      }
      return status;
    }
    case Node::Kind::If: {
      const auto& c = node.children;
      std::size_t i = 0;
      // Children alternate condition and body, with an optional trailing else. For "if A then B
      // elif C then D else E" they are {A,B,C,D,E}: the loop tests A and C, and i ends at 4 to run
      // E. Status is 0 when no branch runs.
      for (; i + 1 < c.size(); i += 2) {
        if (Exec(*c[i], io) == 0) return Exec(*c[i + 1], io);
        if (exiting_) return status_;
      }
      if (i < c.size()) return Exec(*c[i], io);
      return 0;
    }
    case Node::Kind::For: {
      int status = 0;
      // The list is expanded once before the loop, and the variable keeps its last value
      // afterwards.
      for (const auto& item : ExpandWords(node.words)) {
        if (exiting_) break;
        vars_[node.variable] = item;
        status = Exec(*node.children[0], io);
      }
      return status;
    }
  }
  return 0;
}

int Shell::ExecSimple(const Node& node, const Io& io) {
  // Each simple command counts as one step. Going past the limit ends the whole line or script
  // with status 1.
  if (++steps_ > kMaxSteps) {
    io.Err("bash: too many commands\n");
    RequestExit(1);
    return 1;
  }
  // Leading NAME=value words set shell variables.
  std::size_t first = 0;
  for (; first < node.words.size(); ++first) {
    const Word& w = node.words[first];
    // Only a word whose first part is unquoted can assign, so "'A'=1" stays a command word. In
    // A="x y", part 0 is "A=" and the quoted part that follows becomes the value unsplit.
    if (w.parts.empty() || w.parts[0].quote != WordPart::Quote::None) break;
    auto eq = w.parts[0].text.find('=');
    if (eq == std::string::npos || !IsName(std::string_view(w.parts[0].text).substr(0, eq))) break;
    Word value = w;
    std::string name = value.parts[0].text.substr(0, eq);
    value.parts[0].text.erase(0, eq + 1);
    // The value is expanded without globbing, and the assignment lasts in the shell, not only for
    // the command.
    vars_[name] = ExpandText(value, nullptr, nullptr);
  }
  if (first == node.words.size()) return 0;
  std::vector<Word> rest(node.words.begin() + static_cast<long>(first), node.words.end());
  return RunCommand(ExpandWords(rest), io);
}

int Shell::RunCommand(const std::vector<std::string>& args, const Io& io) {
  if (args.empty()) return 0;
  const std::string& name = args[0];
  // Built-ins are looked up by name first. Only names that contain '/' are then treated as paths.
  if (const CommandEntry* entry = FindCommand(name)) return entry->run(*this, args, io);
  if (name.find('/') != std::string::npos) {
    auto resolved = Resolve(name);
    struct stat st {};
    if (!resolved || ::stat(Host(*resolved).c_str(), &st) != 0) {
      io.Err("bash: " + name + ": No such file or directory\n");
      return 127;
    }
    // Programs of the appliance that the shell knows by their path.
    for (std::string_view dir : {"/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/etc/init.d/"}) {
      if (resolved->rfind(dir, 0) == 0) {
        // "/usr/bin/ls" looks up "ls", while an init.d script is looked up by its whole path.
        // Because the resolved path is used, a link from /bin/x to /bin/y runs y.
        if (const CommandEntry* entry = FindCommand(resolved->substr(dir == "/etc/init.d/" ? 0 : dir.size()))) {
          return entry->run(*this, args, io);
        }
      }
    }
    // Programs the PC has shipped into the import folder.
    if (resolved->rfind("/audio/import/", 0) == 0 && S_ISREG(st.st_mode)) {
      // Matches by the base name of the resolved path. No match falls through to "cannot execute".
      const std::string base = resolved->substr(resolved->rfind('/') + 1);
      for (const auto& entry : ShippedPrograms())
        if (entry.name == base) return entry.run(*this, args, io);
    }
    if (S_ISDIR(st.st_mode)) {
      io.Err("bash: " + name + ": Is a directory\n");
      return 126;
    }
    io.Err("bash: " + name + ": cannot execute binary file\n");
    return 126;
  }
  io.Err("bash: " + name + ": command not found\n");
  return 127;
}

// Each word becomes exactly one argument, with no field splitting, unless it holds an unquoted
// glob character and the sandbox finds matches. With no matches, the expanded text is kept
// literally.
std::vector<std::string> Shell::ExpandWords(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) {
    std::string pattern;
    bool glob = false;
    std::string text = ExpandText(w, &pattern, &glob);
    if (glob) {
      auto matches = appliance_.sandbox().Glob(pattern, cwd_);
      if (!matches.empty()) {
        out.insert(out.end(), matches.begin(), matches.end());
        continue;
      }
    }
    out.push_back(std::move(text));
  }
  return out;
}

// Builds the text and, when asked, a glob pattern side by side. Quoted parts are escaped in the
// pattern, so only unquoted characters glob, and a "*" inside an unquoted $X globs too. Tilde
// expansion applies only when the first part starts with "~" alone or "~/": "~/x" becomes
// home+"/x", and "~user" is left unchanged.
std::string Shell::ExpandText(const Word& word, std::string* pattern, bool* glob) {
  std::string text;
  for (std::size_t i = 0; i < word.parts.size(); ++i) {
    const WordPart& part = word.parts[i];
    std::string piece;
    switch (part.quote) {
      case WordPart::Quote::Single:
        piece = part.text;
        if (pattern) *pattern += EscapeGlob(piece);
        break;
      case WordPart::Quote::Double:
        piece = ExpandVariables(part.text);
        if (pattern) *pattern += EscapeGlob(piece);
        break;
      case WordPart::Quote::None:
        piece = ExpandVariables(part.text);
        if (i == 0 && !piece.empty() && piece[0] == '~' && (piece.size() == 1 || piece[1] == '/')) {
          piece = home_ + piece.substr(1);
        }
        if (pattern) *pattern += piece;
        if (glob && HasGlob(piece)) *glob = true;
        break;
    }
    text += piece;
  }
  return text;
}

// "$?" gives the last status, "$#" the argument count without $0, and "$0".."$9" a single
// positional, so "$10" is $1 followed by "0". "${...}" handles names and multi-digit positionals.
// Unset names expand to nothing, and a "$" at the end, before another character, or before an
// unclosed "${" stays literal.
std::string Shell::ExpandVariables(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char c = text[i + 1];
    if (c == '?') {
      out += std::to_string(status_);
      ++i;
    } else if (c == '#') {
      out += std::to_string(args_.empty() ? 0 : args_.size() - 1);
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t n = static_cast<std::size_t>(c - '0');
      if (n < args_.size()) out += args_[n];
      ++i;
    } else if (c == '{') {
      std::size_t end = text.find('}', i + 2);
      if (end == std::string_view::npos) {
        out += text[i];
        continue;
      }
      std::string name(text.substr(i + 2, end - i - 2));
      if (!name.empty() && std::all_of(name.begin(), name.end(), [](char d) { return std::isdigit(static_cast<unsigned char>(d)); })) {
        // Reading at most six digits keeps stoul in range; "${1234567}" looks up argument 123456.
        std::size_t n = std::stoul(name.substr(0, 6));
        if (n < args_.size()) out += args_[n];
      } else if (auto it = vars_.find(name); it != vars_.end()) {
        out += it->second;
      }
      i = end;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t end = i + 1;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
      auto it = vars_.find(std::string(text.substr(i + 1, end - i - 1)));
      if (it != vars_.end()) out += it->second;
      i = end - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace velmora::sim
