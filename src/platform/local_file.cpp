/*
 * Wraps POSIX file descriptors behind FileHandle and offers stat, unlink and rename on local
 * paths. Open yields a PosixFile that owns its descriptor and closes it on Close or destruction.
 * The free functions work on paths directly.
 */
#include "platform/local_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::local_file {

namespace {

class PosixFile : public FileHandle {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { Close(); }

  // Retries on EINTR. Returns 0 at end of file, and -1 on any other error or after Close.
  std::int64_t Read(void* buffer, size_t size) override {
    if (fd_ < 0) return -1;
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
    }
  }

  std::int64_t Write(const void* data, size_t size) override {
    if (fd_ < 0) return -1;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(fd_, p + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        // A failure after some bytes went out reports the partial count; -1 comes only when
        // nothing was written.
        return done > 0 ? static_cast<std::int64_t>(done) : -1;
      }
      done += static_cast<size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }

  bool Seek(std::int64_t offset) override {
    // Absolute seek only; negative offsets fail.
    return fd_ >= 0 && offset >= 0 && ::lseek(fd_, offset, SEEK_SET) == offset;
  }

  std::int64_t Size() override {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
  }

  bool Close() override {
    // Calling Close again, or destroying the handle after Close, does nothing and reports success.
    if (fd_ < 0) return true;
    int rc = ::close(fd_);  // no retry on EINTR: the descriptor is gone either way
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileHandle> Open(const std::filesystem::path& path, OpenMode mode, bool exclusive) {
  // Non-blocking only for the open itself: a FIFO must not hang it.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    // exclusive swaps truncation for O_EXCL, so an existing name fails instead of being emptied.
    // New files get 0644 less the umask.
    case OpenMode::CreateTruncate: flags |= O_RDWR | O_CREAT | (exclusive ? O_EXCL : O_TRUNC); break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  // Directories, FIFOs and devices are refused; only regular files get a handle.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixFile>(fd);
}

std::int64_t Size(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool Delete(const std::filesystem::path& path) {
  // A missing file, or a path through a non-directory, counts as deleted.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

RenameResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return RenameResult::Done;
  // A cross-device move is reported apart from other failures.
  return errno == EXDEV ? RenameResult::CrossDevice : RenameResult::Failed;
}

}  // namespace velmora::local_file
