// The programs that the installer and the rescue bring along: tar (as the
// appliance's BusyBox tar unpacks patch.tgz) and the shipped ./rsync. Both
// write only inside the sandbox, through its path resolution.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"

namespace velmora::sim {
namespace {

namespace fs = std::filesystem;

// An archive member's name as an appliance path below the working folder;
// nullopt for absolute names or names that climb out of it.
std::optional<std::string> MemberTarget(Shell& sh, std::string name) {
  if (name.rfind("./", 0) == 0) name.erase(0, 2);
  if (name.empty() || name == ".") return std::nullopt;
  if (name.front() == '/' || name == ".." || name.rfind("../", 0) == 0 || name.find("/../") != std::string::npos)
    return std::nullopt;
  return sh.Resolve(name, false);
}

int Tar(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  // Only the form the installer uses: tar -xzvf FILE (or xzvf FILE).
  if (args.size() != 3 || args[1].find('x') == std::string::npos || args[1].find('f') == std::string::npos) {
    io.Err("tar: only -xzvf FILE is supported here\n");
    return 2;
  }
  const bool verbose = args[1].find('v') != std::string::npos;
  auto file = sh.Resolve(args[2]);
  if (!file || !fs::is_regular_file(sh.Host(*file))) {
    io.Err("tar: " + args[2] + ": Cannot open: No such file or directory\n");
    return 2;
  }
  std::unique_ptr<archive, int (*)(archive*)> in(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  if (archive_read_open_filename(in.get(), sh.Host(*file).c_str(), 64 * 1024) != ARCHIVE_OK) {
    io.Err("tar: invalid gzip magic\n");
    return 2;
  }
  Sandbox& box = sh.appliance().sandbox();
  archive_entry* entry = nullptr;
  int status = 0;
  while (archive_read_next_header(in.get(), &entry) == ARCHIVE_OK) {
    const std::string name = archive_entry_pathname(entry);
    auto target = MemberTarget(sh, name);
    if (!target) {
      io.Err("tar: " + name + ": member name not allowed\n");
      status = 2;
      continue;
    }
    if (verbose) io.Out(name + "\n");
    const fs::path host = box.Host(*target);
    std::error_code ec;
    if (archive_entry_filetype(entry) == AE_IFDIR) {
      fs::create_directories(host, ec);
    } else if (archive_entry_filetype(entry) == AE_IFREG) {
      fs::create_directories(host.parent_path(), ec);
      fs::remove(host, ec);  // never write through a link
      std::ofstream out(host, std::ios::binary | std::ios::trunc);
      char block[64 * 1024];
      la_ssize_t n;
      while ((n = archive_read_data(in.get(), block, sizeof block)) > 0) out.write(block, n);
      if (n < 0 || !out) {
        io.Err("tar: " + name + ": write error\n");
        status = 2;
      }
    } else {
      continue;  // links and devices do not occur in the payloads
    }
    box.SetMode(*target, archive_entry_perm(entry) & 07777);
    const char* user = archive_entry_uname(entry);
    const char* group = archive_entry_gname(entry);
    box.SetOwner(*target, user ? user : "root", group ? group : "root");
  }
  sh.terminal().Flush();
  return status;
}

// Files below a source, relative to it, in a stable order.
std::vector<fs::path> FilesBelow(const fs::path& source) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_regular_file(source, ec)) return {fs::path()};
  for (fs::recursive_directory_iterator it(source, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(fs::relative(it->path(), source, ec));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// ./rsync -r -v --update --progress --stats SOURCE... TARGET, as the rescue
// script calls it. Each file's line is sent as it is copied, so the output
// arrives over time like the real program's.
int Rsync(Shell& sh, const std::vector<std::string>& args, const Io& io) {
  std::vector<std::string> operands;
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i].rfind("-", 0) != 0) operands.push_back(args[i]);
  if (operands.size() < 2) {
    io.Err("rsync: not enough arguments\n");
    return 1;
  }
  auto target = sh.Resolve(operands.back());
  if (!target || !fs::is_directory(sh.Host(*target))) {
    io.Err("rsync: change_dir#3 \"" + operands.back() + "\" failed: No such file or directory (2)\n");
    return 3;
  }
  Sandbox& box = sh.appliance().sandbox();
  int transferred = 0;
  int status = 0;
  io.Out("building file list ... done\n");
  for (size_t i = 0; i + 1 < operands.size(); ++i) {
    auto source = sh.Resolve(operands[i]);
    if (!source || !fs::exists(sh.Host(*source))) {
      io.Err("rsync: link_stat \"" + operands[i] + "\" failed: No such file or directory (2)\n");
      status = 23;
      continue;
    }
    const fs::path base = sh.Host(*source);
    const std::string name = fs::path(*source).filename().string();
    for (const fs::path& rel : FilesBelow(base)) {
      const std::string shown = rel.empty() ? name : name + "/" + rel.string();
      auto to = sh.Resolve(*target + "/" + shown, false);
      if (!to) continue;
      const fs::path from = rel.empty() ? base : base / rel;
      const fs::path dest = box.Host(*to);
      std::error_code ec;
      // --update: a file that is newer on the appliance stays.
      if (fs::exists(dest, ec) && fs::last_write_time(dest, ec) > fs::last_write_time(from, ec)) continue;
      fs::create_directories(dest.parent_path(), ec);
      fs::copy_file(from, dest, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        io.Err("rsync: " + shown + ": " + ec.message() + "\n");
        status = 23;
        continue;
      }
      ++transferred;
      io.Out(shown + "\n" + std::to_string(fs::file_size(from, ec)) + " 100%\n");
      sh.terminal().Flush();
      if (sh.terminal().WaitInterrupt(5)) return 20;
    }
  }
  io.Out("\nNumber of files transferred: " + std::to_string(transferred) + "\n");
  return status;
}

}  // namespace

const std::vector<CommandEntry>& ShippedPrograms() {
  static const std::vector<CommandEntry> table = {{"rsync", Rsync}};
  return table;
}

const std::vector<CommandEntry>& ArchiveCommands() {
  static const std::vector<CommandEntry> table = {{"tar", Tar}};
  return table;
}

}  // namespace velmora::sim
