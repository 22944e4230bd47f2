/*
 * Starts a child with posix_spawnp and collects its standard output and error through two pipes,
 * draining both with poll so neither fills and stalls the child, while standard input reads
 * /dev/null. RunHeadless writes the script into the program folder, then runs the velmora binary
 * with its XDG folders inside that folder. The ProgramRun keeps out, err and the exit code, and
 * Lines and Records split the transcript afterwards.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "support/temp_dir.h"

extern char** environ;

namespace velmora::test {

std::vector<std::string> ProgramRun::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> ProgramRun::Records(const std::string& prefix) const {
  std::vector<std::string> found;
  for (auto& l : Lines())
    if (l.starts_with(prefix)) found.push_back(l);
  return found;
}

ProgramRun RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  ProgramRun run;
  int outPipe[2], errPipe[2];
  // If a pipe cannot be made, the result keeps exitCode -1 and empty streams.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe ends are close-on-exec, so the child keeps only these copies on 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  // The extra variables follow the inherited environment.
  for (const auto& e : env) envStrings.push_back(e);
  std::vector<char*> envp, args;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The copy gives the non-const char pointers spawning needs.
  std::vector<std::string> argvCopy = argv;
  for (auto& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (rc != 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return run;
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    // A timeout of -1 waits without limit, so a hung child hangs the test.
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal death maps to 128 plus the signal, so signal 9 gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

ProgramRun RunHeadless(const std::filesystem::path& programDir, const std::string& script,
                       const std::vector<std::string>& args) {
  auto scriptFile = programDir / "script.txt";
  WriteFile(scriptFile, script);
  std::vector<std::string> argv = {VELMORA_BINARY, "--headless", "--script", scriptFile.string(),
                                   "--program-dir", programDir.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, {"XDG_CONFIG_HOME=" + (programDir / "config").string(),
                           "XDG_DATA_HOME=" + (programDir / "data").string()});
}

}  // namespace velmora::test
