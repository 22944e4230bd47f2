/*
 * Simulates the appliance's debug log: each TickLog call appends one numbered pizarro line to
 * /tmp/Fidelio.log inside the sandbox, but only while the software flag is set and /DEBUG exists
 * there.
 */
#include "appliance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace velmora::sim {

Appliance::Appliance(const SimOptions& options) : options_(options), sandbox_(options.root) {}

void Appliance::TickLog() {
  if (!running_) return;
  auto debug = sandbox_.Resolve("/DEBUG", "/");
  auto log = sandbox_.Resolve("/tmp/Fidelio.log", "/");
  struct stat st {};
  if (!debug || !log || ::stat(sandbox_.Host(*debug).c_str(), &st) != 0) return;
  // O_NOFOLLOW makes the open fail when the log path is a symbolic link, and O_APPEND puts each
  // line at the end.
  int fd = ::open(sandbox_.Host(*log).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // The counter numbers the lines written, starting at 1.
  long n = ++logLines_;
  char line[160];
  int len = std::snprintf(line, sizeof line, "pizarro[812]: debug: tick %ld player idle, queue 0, db ok\n", n);
  if (::write(fd, line, static_cast<std::size_t>(len)) < 0) {
    // The log is best effort, like the appliance's.
  }
  ::close(fd);
}

}  // namespace velmora::sim
