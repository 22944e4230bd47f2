// The appliance shell: runs lines and scripts over the sandbox with the
// built-in commands. Nothing is ever run on the host.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appliance.h"
#include "shell_syntax.h"

namespace velmora::sim {

// Where a command's output goes: the terminal or a redirected file.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(std::string_view text) = 0;  // text with "\n" line ends
};

// What the shell needs from its connection.
class Terminal : public Sink {
 public:
  // Sends what has been written so far.
  virtual void Flush() = 0;
  // Waits up to ms for Ctrl-C. True when it came (it is consumed) or when the
  // connection is gone, so that a follower ends either way.
  virtual bool WaitInterrupt(int ms) = 0;
  // reboot, shutdown, standby: the connection closes shortly after the prompt.
  virtual void PowerDown() = 0;
  // "exit" or "logout" at the prompt.
  virtual void Logout() = 0;
};

struct Io {
  Sink* out;
  Sink* err;
  void Out(std::string_view text) const { out->Write(text); }
  void Err(std::string_view text) const { err->Write(text); }
};

class Shell {
 public:
  Shell(Appliance& appliance, Terminal& terminal, std::string home);

  // Runs one typed line; its output goes to the terminal.
  void RunLine(std::string_view line);
  // Runs a script file's text in a child shell (bash FILE).
  int RunScript(std::string_view text, std::string_view name, std::vector<std::string> args, const Io& io);

  // "<host>:<dir># " with "~" for the home folder.
  std::string Prompt() const;

  // Resolves an appliance path against the working folder.
  std::optional<std::string> Resolve(std::string_view path, bool followLast = true) const;
  std::filesystem::path Host(const std::string& resolved) const { return appliance_.sandbox().Host(resolved); }

  Appliance& appliance() { return appliance_; }
  Terminal& terminal() { return terminal_; }
  const std::string& cwd() const { return cwd_; }
  void set_cwd(std::string cwd) { cwd_ = std::move(cwd); }
  const std::string& home() const { return home_; }
  int depth() const { return depth_; }
  void RequestExit(int status);

  // Runs an already expanded command (used by find -exec).
  int RunCommand(const std::vector<std::string>& args, const Io& io);

 private:
  int Exec(const Node& node, const Io& io);
  int ExecNode(const Node& node, const Io& io);
  int ExecSimple(const Node& node, const Io& io);
  std::vector<std::string> ExpandWords(const std::vector<Word>& words);
  std::string ExpandText(const Word& word, std::string* pattern, bool* glob);
  std::string ExpandVariables(std::string_view text);

  Appliance& appliance_;
  Terminal& terminal_;
  std::string home_;
  std::string cwd_;
  std::map<std::string, std::string> vars_;
  std::vector<std::string> args_;
  int status_ = 0;
  int depth_ = 0;
  bool exiting_ = false;
  long steps_ = 0;
};

// Built-in commands. args[0] is the name as typed.
using CommandFn = int (*)(Shell& shell, const std::vector<std::string>& args, const Io& io);
struct CommandEntry {
  std::string_view name;
  CommandFn run;
};
const CommandEntry* FindCommand(std::string_view name);

}  // namespace velmora::sim
