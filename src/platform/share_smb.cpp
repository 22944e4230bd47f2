#include "platform/share_smb.h"

#include <errno.h>
#include <fcntl.h>
#include <libsmbclient.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/share_fs_base.h"

namespace velmora {

namespace {

// All libsmbclient calls of the process, on any context, take turns: the
// library shares configuration and memory state between contexts and is not
// safe for concurrent calls. A call is one request or one block, so another
// thread waits briefly.
std::mutex& LibraryMutex() {
  // A function-local static is built once, on first use and thread-safely, so sessions made on any
  // thread share one mutex.
  static std::mutex mutex;
  return mutex;
}

// One libsmbclient context with its cached connections.
class SmbSession {
 public:
  // With no user name the session logs in as guest with an empty password, ignoring any configured
  // one; an empty workgroup becomes WORKGROUP.
  explicit SmbSession(const ShareConfig& config)
      : user_(config.user.empty() ? "guest" : config.user),
        password_(config.user.empty() ? "" : config.password),
        workgroup_(config.workgroup.empty() ? "WORKGROUP" : config.workgroup) {
    static std::once_flag global_setup;
    std::call_once(global_setup, [] {
      // A server that drops the connection must not end the program.
      struct sigaction old {};
      // Runs once per process and only while SIGPIPE has its default action, so a handler the
      // program installed is kept.
      if (::sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
    });
    std::lock_guard<std::mutex> lock(LibraryMutex());
    ctx_ = smbc_new_context();
    if (!ctx_) return;
    smbc_setDebug(ctx_, 0);
    // Credentials finds this session through the user data; the destructor frees the context, so
    // the pointer never outlives the session.
    smbc_setOptionUserData(ctx_, this);
    smbc_setFunctionAuthDataWithContext(ctx_, &SmbSession::Credentials);
    smbc_setOptionNoAutoAnonymousLogin(ctx_, true);
    smbc_setOptionUseKerberos(ctx_, false);
    smbc_setOptionFallbackAfterKerberos(ctx_, true);
    smbc_setOptionUseCCache(ctx_, false);
    // At least 100 ms: a timeoutMs of 0 or 50 becomes 100, 10000 stays.
    smbc_setTimeout(ctx_, std::max(config.timeoutMs, 100));
    if (config.smbPort != 0) smbc_setPort(ctx_, config.smbPort);
    // On failure ctx_ stays null, and ResolveShare then makes every share path Invalid.
    if (!smbc_init_context(ctx_)) {
      smbc_free_context(ctx_, 1);
      ctx_ = nullptr;
      return;
    }
    // Old appliances speak SMB1 only; newer servers may refuse it.
    smbc_setOptionProtocols(ctx_, "NT1", "SMB3");
  }

  // Each SmbFile holds a shared pointer to its session, so the context lives until the last handle
  // is destroyed, even after the SmbShareFs is gone.
  ~SmbSession() {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    if (ctx_) smbc_free_context(ctx_, 1);
  }

  SmbSession(const SmbSession&) = delete;
  SmbSession& operator=(const SmbSession&) = delete;

  SMBCCTX* context() const { return ctx_; }
  std::mutex& mutex() { return LibraryMutex(); }

 private:
  // Called by the library before every operation: copies only.
  static void Credentials(SMBCCTX* ctx, const char*, const char*, char* wg, int wglen, char* un, int unlen,
                          char* pw, int pwlen) {
    auto* self = static_cast<SmbSession*>(smbc_getOptionUserData(ctx));
    CopyOut(self->workgroup_, wg, wglen);
    CopyOut(self->user_, un, unlen);
    CopyOut(self->password_, pw, pwlen);
  }

  // Copies at most size - 1 bytes and always ends with a zero byte: with size 6, "administrator"
  // becomes "admin".
  static void CopyOut(const std::string& value, char* out, int size) {
    if (!out || size <= 0) return;
    size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
  }

  SMBCCTX* ctx_ = nullptr;
  const std::string user_;
  const std::string password_;
  const std::string workgroup_;
};

// libsmbclient decodes %XX in URLs and treats '?' as the start of options,
// so every name byte but the plainest is escaped.
std::string UrlOf(const ShareLocation& location) {
  // Each escaped byte becomes % and two upper-case hex digits: "a b" gives "a%20b", UTF-8 "é"
  // gives "%C3%A9". The host goes in unescaped, as ParseSharePath admits only letters, digits,
  // hyphens and dots there.
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "smb://" + location.host + "/import";
  for (const auto& name : location.names) {
    url += '/';
    for (unsigned char c : name) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '_' || c == '.' || c == '~';
      if (plain) {
        url += static_cast<char>(c);
      } else {
        url += '%';
        url += kHex[c >> 4];
        url += kHex[c & 15];
      }
    }
  }
  return url;
}

// Each method takes the library mutex; file_ is null after Close, so later calls give -1 or false
// and a second Close returns true.
class SmbFile : public FileHandle {
 public:
  SmbFile(std::shared_ptr<SmbSession> session, SMBCFILE* file) : session_(std::move(session)), file_(file) {}
  ~SmbFile() override { Close(); }

  std::int64_t Read(void* buffer, size_t size) override {
    std::lock_guard<std::mutex> lock(session_->mutex());
    if (!file_) return -1;
    ssize_t n = smbc_getFunctionRead(ctx())(ctx(), file_, buffer, size);
    return n < 0 ? -1 : n;
  }

  std::int64_t Write(const void* data, size_t size) override {
    std::lock_guard<std::mutex> lock(session_->mutex());
    if (!file_) return -1;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    // The library may write less than asked, so writing repeats; a stop after some bytes returns
    // that count, which callers see as short.
    while (done < size) {
      ssize_t n = smbc_getFunctionWrite(ctx())(ctx(), file_, p + done, size - done);
      if (n <= 0) return done > 0 ? static_cast<std::int64_t>(done) : -1;
      done += static_cast<size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }

  bool Seek(std::int64_t offset) override {
    std::lock_guard<std::mutex> lock(session_->mutex());
    if (!file_ || offset < 0) return false;
    // lseek returns the new position, so success means it equals offset.
    return smbc_getFunctionLseek(ctx())(ctx(), file_, offset, SEEK_SET) == offset;
  }

  std::int64_t Size() override {
    std::lock_guard<std::mutex> lock(session_->mutex());
    struct stat st;
    if (!file_ || smbc_getFunctionFstat(ctx())(ctx(), file_, &st) != 0) return -1;
    return st.st_size;
  }

  bool Close() override {
    std::lock_guard<std::mutex> lock(session_->mutex());
    if (!file_) return true;
    int rc = smbc_getFunctionClose(ctx())(ctx(), file_);
    file_ = nullptr;
    return rc == 0;
  }

 private:
  SMBCCTX* ctx() const { return session_->context(); }

  std::shared_ptr<SmbSession> session_;
  SMBCFILE* file_;
};

class SmbShareFs : public ShareFsBase {
 public:
  explicit SmbShareFs(const ShareConfig& config) : session_(std::make_shared<SmbSession>(config)) {}

 protected:
  // Without a context every share path is Invalid, failing like an unreachable share; otherwise
  // the location passes on unchanged.
  Target ResolveShare(const ShareLocation& location) override {
    if (!session_->context()) return {};
    Target t;
    t.kind = Target::Kind::Remote;
    t.remote = location;
    return t;
  }

  std::unique_ptr<FileHandle> OpenRemote(const ShareLocation& location, OpenMode mode, bool exclusive) override {
    int flags = O_RDONLY;
    if (mode == OpenMode::ReadWrite) flags = O_RDWR;
    // An exclusive create adds O_EXCL without O_TRUNC, so an existing file makes the open fail
    // instead of being emptied.
    if (mode == OpenMode::CreateTruncate) flags = O_RDWR | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
    std::string url = UrlOf(location);
    std::lock_guard<std::mutex> lock(session_->mutex());
    SMBCCTX* ctx = session_->context();
    SMBCFILE* file = smbc_getFunctionOpen(ctx)(ctx, url.c_str(), flags, 0644);
    if (!file) return nullptr;
    // Opening a folder succeeds on SMB; only files are wanted here.
    struct stat st;
    if (smbc_getFunctionFstat(ctx)(ctx, file, &st) != 0 || S_ISDIR(st.st_mode)) {
      smbc_getFunctionClose(ctx)(ctx, file);
      return nullptr;
    }
    return std::make_unique<SmbFile>(session_, file);
  }

  std::int64_t SizeRemote(const ShareLocation& location) override {
    std::string url = UrlOf(location);
    std::lock_guard<std::mutex> lock(session_->mutex());
    struct stat st;
    SMBCCTX* ctx = session_->context();
    if (smbc_getFunctionStat(ctx)(ctx, url.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return st.st_size;
  }

  bool DeleteRemote(const ShareLocation& location) override {
    std::string url = UrlOf(location);
    std::lock_guard<std::mutex> lock(session_->mutex());
    SMBCCTX* ctx = session_->context();
    // errno is read under the lock right after the call; a missing file or a missing folder on the
    // way counts as deleted.
    return smbc_getFunctionUnlink(ctx)(ctx, url.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
  }

  bool RenameRemote(const ShareLocation& from, const ShareLocation& to) override {
    std::string fromUrl = UrlOf(from);
    std::string toUrl = UrlOf(to);
    std::lock_guard<std::mutex> lock(session_->mutex());
    SMBCCTX* ctx = session_->context();
    return smbc_getFunctionRename(ctx)(ctx, fromUrl.c_str(), ctx, toUrl.c_str()) == 0;
  }

  // Large blocks let the library pipeline its requests.
  size_t CopyBlockSize() const override { return 4 << 20; }

 private:
  std::shared_ptr<SmbSession> session_;
};

}  // namespace

std::unique_ptr<ShareFs> MakeSmbShareFs(const ShareConfig& config) { return std::make_unique<SmbShareFs>(config); }

}  // namespace velmora
