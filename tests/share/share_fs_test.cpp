// Every ShareFs operation on both implementations: a local folder, and SMB
// against a private smbd. Both serve a folder on disk, so the tests check the
// files there directly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/share_fs.h"
#include "share/import_share.h"
#include "share/private_smbd.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

enum class Backend { LocalFolder, Smb };
// Lets gtest print the parameter by name in test output.
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Smb ? "SMB" : "local folder"); }

class ShareFsTest : public ::testing::TestWithParam<Backend> {
 protected:
  // One smbd serves every SMB test of the suite. The first SMB test starts it, and it is stopped
  // here after the last one.
  static void TearDownTestSuite() { smbd_.reset(); }

  void SetUp() override {
    ShareConfig config;
    if (GetParam() == Backend::Smb) {
      // Built only once. If it failed to start, every later SMB test skips with the same error and
      // no new start is tried.
      if (!smbd_) smbd_ = std::make_unique<test::PrivateSmbd>();
      if (!smbd_->error().empty()) GTEST_SKIP() << "no smbd: " << smbd_->error();
      shareDir_ = smbd_->shareDir();
      // The smbd folder is shared by all tests, so it is emptied before each one. The local folder
      // comes from a fresh TempDir each time.
      for (const auto& entry : fs::directory_iterator(shareDir_)) fs::remove_all(entry.path());
      config.smbPort = smbd_->port();
    } else {
      shareDir_ = pc_ / "share";
      fs::create_directories(shareDir_);
      config.localDir = shareDir_;
    }
    share_ = MakeShareFs(config);
  }

  std::string Share(const std::string& name) const { return SharePath(ip_, name); }
  std::string Pc(const std::string& name) const { return (pc_ / name).string(); }
  // Counts only the entries at the top of the share folder. Tests use it to show that no temporary
  // file stayed.
  size_t ShareEntries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(shareDir_), fs::directory_iterator()));
  }

  static inline std::unique_ptr<test::PrivateSmbd> smbd_;
  const std::string ip_ = "127.0.0.1";
  test::TempDir pc_;
  fs::path shareDir_;
  std::unique_ptr<ShareFs> share_;
};

TEST_P(ShareFsTest, CreatesWritesSeeksAndReadsBack) {
  auto file = share_->Open(Share("pizarro"), OpenMode::CreateTruncate);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write("hello world", 11), 11);
  ASSERT_TRUE(file->Seek(6));
  // Writing 11 bytes, seeking to 6 and writing 5 bytes overwrites the second word only, so the
  // size stays 11.
  EXPECT_EQ(file->Write("WORLD", 5), 5);
  EXPECT_EQ(file->Size(), 11);
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(ReadFile(shareDir_ / "pizarro"), "hello WORLD");
  // Size by path reads the length from the share without an open handle.
  EXPECT_EQ(share_->Size(Share("pizarro")), 11);

  // Update in place keeps the rest of the file.
  file = share_->Open(Share("pizarro"), OpenMode::ReadWrite);
  ASSERT_TRUE(file);
  char buffer[16] = {};
  ASSERT_TRUE(file->Seek(6));
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "WORLD");
  ASSERT_TRUE(file->Seek(0));
  // Only the first byte changes, which gives "Jello WORLD".
  EXPECT_EQ(file->Write("J", 1), 1);
  // The check right after it relies on the write having reached the file once the handle is
  // destroyed.
  file.reset();  // closes
  EXPECT_EQ(ReadFile(shareDir_ / "pizarro"), "Jello WORLD");

  // Create on an existing file empties it.
  file = share_->Open(Share("pizarro"), OpenMode::CreateTruncate);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 0);
}

TEST_P(ShareFsTest, MissingFilesAndDeletion) {
  // A missing file gives -1 and null handles. Deleting a missing file still counts as success,
  // also in a subfolder and for a local path.
  EXPECT_EQ(share_->Size(Share("1pizarro")), -1);
  EXPECT_EQ(share_->Open(Share("1pizarro"), OpenMode::Read), nullptr);
  EXPECT_EQ(share_->Open(Share("1pizarro"), OpenMode::ReadWrite), nullptr);
  EXPECT_TRUE(share_->Delete(Share("1pizarro")));
  EXPECT_TRUE(share_->Delete(Share("Shoutduck\\gone")));
  EXPECT_TRUE(share_->Delete(Pc("gone")));

  WriteFile(shareDir_ / "rebuild.sh", "x");
  EXPECT_TRUE(share_->Delete(Share("rebuild.sh")));
  EXPECT_FALSE(fs::exists(shareDir_ / "rebuild.sh"));
  // A folder is not a file.
  fs::create_directories(shareDir_ / "Shoutduck");
  EXPECT_EQ(share_->Size(Share("Shoutduck")), -1);
  EXPECT_EQ(share_->Open(Share("Shoutduck"), OpenMode::Read), nullptr);
}

TEST_P(ShareFsTest, MatchesNamesWithoutRegardToCase) {
  fs::create_directories(shareDir_ / "Shoutduck");
  WriteFile(shareDir_ / "job.db", "records");
  WriteFile(shareDir_ / "Shoutduck" / "shoutduck.bak", "cgi");
  // "records" is 7 bytes and "cgi" is 3 bytes, each found under a different spelling of its name.
  EXPECT_EQ(share_->Size(Share("Job.db")), 7);
  EXPECT_EQ(share_->Size(SharePath(ip_, "SHOUTDUCK\\Shoutduck.BAK")), 3);
  auto file = share_->Open(Share("Job.db"), OpenMode::Read);
  ASSERT_TRUE(file);
  ShareLineReader reader(*file);
  EXPECT_EQ(reader.ReadLine(), "records");
  file.reset();
  // Writing another spelling replaces the existing file, not a second one.
  WriteFile(pc_ / "new", "fresh");
  EXPECT_TRUE(share_->Copy(Pc("new"), Share("JOB.DB")));
  EXPECT_EQ(ReadFile(shareDir_ / "job.db"), "fresh");
  // Two entries: job.db and the Shoutduck folder.
  EXPECT_EQ(ShareEntries(), 2u);
  EXPECT_TRUE(share_->Delete(Share("Job.DB")));
  EXPECT_FALSE(fs::exists(shareDir_ / "job.db"));
}

TEST_P(ShareFsTest, CopiesAndMovesBothWaysReplacingTargets) {
  std::string payload(300000, '\0');
  // The byte at index i is i*7 + i/251 cut to a char, so the bytes vary across the file and a
  // misplaced block would change the content.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + i / 251);
  WriteFile(pc_ / "patch.tgz", payload);
  // Left over from an interrupted run: both copy and move replace it.
  WriteFile(shareDir_ / "patch.tgz", "stale");
  WriteFile(shareDir_ / "core.sh", "stale");

  // Copies pc_/patch.tgz to the share root, replacing the stale file there and keeping the local
  // one.
  EXPECT_TRUE(CopyToShare(*share_, pc_.path(), ip_, "patch.tgz"));
  EXPECT_EQ(ReadFile(shareDir_ / "patch.tgz"), payload);
  EXPECT_TRUE(fs::exists(pc_ / "patch.tgz"));

  WriteFile(pc_ / "core.sh", "#!/bin/bash\n");
  EXPECT_TRUE(MoveToShare(*share_, pc_.path(), ip_, "core.sh"));
  EXPECT_EQ(ReadFile(shareDir_ / "core.sh"), "#!/bin/bash\n");
  EXPECT_FALSE(fs::exists(pc_ / "core.sh"));

  // Share to PC, replacing a file the user chose.
  WriteFile(shareDir_ / "network.config", "eth0 dhcp");
  WriteFile(pc_ / "saved.config", "older");
  // The target is a local path the caller chose, not a name in pc_. The existing file there is
  // replaced.
  EXPECT_TRUE(MoveFromShare(*share_, ip_, "network.config", pc_ / "saved.config"));
  EXPECT_EQ(ReadFile(pc_ / "saved.config"), "eth0 dhcp");
  EXPECT_FALSE(fs::exists(shareDir_ / "network.config"));

  EXPECT_TRUE(share_->Copy(Share("patch.tgz"), Pc("back.tgz")));
  EXPECT_EQ(ReadFile(pc_ / "back.tgz"), payload);

  // Within the share, into the subfolder.
  fs::create_directories(shareDir_ / "Shoutduck");
  EXPECT_TRUE(share_->Copy(Share("patch.tgz"), ShoutduckPath(ip_, "copy")));
  // Moves from the Shoutduck subfolder to the share root under a new name.
  EXPECT_TRUE(share_->Move(ShoutduckPath(ip_, "copy"), Share("1pizarro")));
  EXPECT_EQ(ReadFile(shareDir_ / "1pizarro"), payload);
  EXPECT_FALSE(fs::exists(shareDir_ / "Shoutduck" / "copy"));
  // A move onto itself keeps the file.
  EXPECT_TRUE(share_->Move(Share("1pizarro"), Share("1PIZARRO")));
  EXPECT_EQ(ReadFile(shareDir_ / "1pizarro"), payload);

  // No temporary files left behind anywhere.
  EXPECT_EQ(ShareEntries(), 4u);  // patch.tgz, core.sh, Shoutduck, 1pizarro
}

TEST_P(ShareFsTest, FailedCopyLeavesTheTargetAsItWas) {
  WriteFile(shareDir_ / "patch.sh", "old script");
  WriteFile(pc_ / "patch.sh", "old copy");
  // Missing sources in both directions fail for both copy and move, and neither target changes.
  EXPECT_FALSE(share_->Copy(Pc("missing"), Share("patch.sh")));
  EXPECT_FALSE(share_->Move(Pc("missing"), Share("patch.sh")));
  EXPECT_FALSE(share_->Copy(Share("missing"), Pc("patch.sh")));
  EXPECT_FALSE(share_->Move(Share("missing"), Pc("patch.sh")));
  // Into a folder that does not exist.
  EXPECT_FALSE(share_->Copy(Pc("patch.sh"), Share("NoSuchFolder\\patch.sh")));
  // A source that fails in the middle of reading: /proc/self/mem opens as a
  // regular file, and reading address 0 is an I/O error.
  EXPECT_FALSE(share_->Copy("/proc/self/mem", Share("patch.sh")));
  // For a move the failing source also stays, and the local target keeps "old copy".
  EXPECT_FALSE(share_->Move("/proc/self/mem", Pc("patch.sh")));
  EXPECT_EQ(ReadFile(shareDir_ / "patch.sh"), "old script");
  EXPECT_EQ(ReadFile(pc_ / "patch.sh"), "old copy");
  // The share holds only patch.sh, so no temporary file stayed behind.
  EXPECT_EQ(ShareEntries(), 1u);
  // pc_ holds patch.sh, and for the local backend also the folder "share" that serves as the
  // share.
  EXPECT_EQ(std::distance(fs::directory_iterator(pc_.path()), fs::directory_iterator()),
            GetParam() == Backend::LocalFolder ? 2 : 1);  // patch.sh (and the local share folder)
}

TEST_P(ShareFsTest, AddressesAndNamesThatCouldLeaveTheShareFail) {
  WriteFile(pc_ / "payload", "data");
  const std::string outside = (pc_ / "outside").string();
  // Each address puts a separator, a port, a blank, an empty value, a dot name or escaped dots
  // into the host part.
  for (std::string ip : {"", "..", ".", "a/b", "a\\b", "..\\..", "127.0.0.1:445", "127.0.0.1/import", "host name",
                         "127.0.0.1\\import\\..", "%2e%2e"}) {
    SCOPED_TRACE("address '" + ip + "'");
    std::string path = SharePath(ip, "outside");
    EXPECT_EQ(share_->Open(path, OpenMode::CreateTruncate), nullptr);
    EXPECT_EQ(share_->Size(path), -1);
    EXPECT_FALSE(share_->Copy(Pc("payload"), path));
    EXPECT_FALSE(share_->Move(Pc("payload"), path));
    // Unlike deleting a missing file, deleting through a refused address reports failure.
    EXPECT_FALSE(share_->Delete(path));
  }
  // These names climb above the share root or are empty, so none of them names a file inside the
  // share.
  for (std::string name : {"..\\outside", "a\\..\\..\\outside", "Shoutduck\\..\\..\\outside", "..", ""}) {
    SCOPED_TRACE("name '" + name + "'");
    std::string path = SharePath(ip_, name);
    EXPECT_EQ(share_->Open(path, OpenMode::CreateTruncate), nullptr);
    EXPECT_FALSE(share_->Copy(Pc("payload"), path));
  }
  // The failed moves must leave the source in place, and nothing may appear beside pc_ or in the
  // share.
  EXPECT_TRUE(fs::exists(pc_ / "payload"));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(ShareEntries(), 0u);
}

TEST_P(ShareFsTest, NamesWithUnusualCharactersStayNames) {
  WriteFile(pc_ / "src", "x");
  // Blanks, '%', ';', '@', '#', '+', '=', ',' and parentheses must arrive as the same name on
  // disk.
  for (std::string name : {"a b.txt", "100%.txt", "semi;colon@at#hash", "x+y=z,(1)"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(share_->Copy(Pc("src"), Share(name)));
    EXPECT_EQ(ReadFile(shareDir_ / name), "x");
    EXPECT_EQ(share_->Size(Share(name)), 1);
  }
}

// The data transmission test copies on a worker while the GUI thread uses
// the same ShareFs.
TEST_P(ShareFsTest, ServesTwoThreadsAtOnce) {
  std::string big(10300000, 'v');
  // 10300000 bytes, with every 4096th byte set to the index of its 4096-byte block cut to a char,
  // so blocks in the wrong place would show.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
  WriteFile(pc_ / "Test.dat", big);
  bool workerOk = true;
  std::thread worker([&] {
    for (int pass = 0; pass < 2; ++pass) {
      // With && a failure skips the remaining share calls and workerOk stays false.
      workerOk = workerOk && share_->Copy(Pc("Test.dat"), Share("Test1.dat"));
      workerOk = workerOk && share_->Move(Share("Test1.dat"), Pc("Test1.dat"));
    }
  });
  for (int i = 0; i < 20; ++i) {
    // The main thread cycles through three names, rewriting each one while the worker's copies
    // run.
    std::string name = "small" + std::to_string(i % 3);
    auto file = share_->Open(Share(name), OpenMode::CreateTruncate);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write(name.data(), name.size()), static_cast<std::int64_t>(name.size()));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(share_->Size(Share(name)), static_cast<std::int64_t>(name.size()));
  }
  worker.join();
  EXPECT_TRUE(workerOk);
  // EXPECT_TRUE on == keeps a mismatch from printing both 10 MB strings.
  EXPECT_TRUE(ReadFile(pc_ / "Test1.dat") == big);
  // The second pass moved Test1.dat back to the PC, so the share no longer has it.
  EXPECT_FALSE(fs::exists(shareDir_ / "Test1.dat"));
}

INSTANTIATE_TEST_SUITE_P(Both, ShareFsTest, ::testing::Values(Backend::LocalFolder, Backend::Smb),
                         [](const auto& info) { return info.param == Backend::Smb ? "Smb" : "LocalFolder"; });

TEST(LocalFolderShare, LinksInsideTheFolderDoNotLeadOutOfIt) {
  test::TempDir dir;
  fs::create_directories(dir / "share");
  fs::create_directories(dir / "secret");
  WriteFile(dir / "secret" / "key", "private");
  // Shoutduck inside the share is a link to the secret folder, and key is a link to the secret
  // file.
  fs::create_directory_symlink(dir / "secret", dir / "share" / "Shoutduck");
  fs::create_symlink(dir / "secret" / "key", dir / "share" / "key");
  ShareConfig config;
  config.localDir = dir / "share";
  auto share = MakeShareFs(config);
  // Neither link is followed: size, open and delete all fail, and the file they point to keeps its
  // content.
  EXPECT_EQ(share->Size(ShoutduckPath("127.0.0.1", "key")), -1);
  EXPECT_EQ(share->Open(SharePath("127.0.0.1", "key"), OpenMode::Read), nullptr);
  EXPECT_FALSE(share->Delete(ShoutduckPath("127.0.0.1", "key")));
  EXPECT_EQ(ReadFile(dir / "secret" / "key"), "private");
}

TEST(LocalFolderShare, AMissingFolderIsLikeAnUnreachableShare) {
  test::TempDir dir;
  WriteFile(dir / "x", "x");
  ShareConfig config;
  config.localDir = dir / "not-there";
  auto share = MakeShareFs(config);
  EXPECT_EQ(share->Size(SharePath("127.0.0.1", "x")), -1);
  EXPECT_FALSE(share->Copy((dir / "x").string(), SharePath("127.0.0.1", "x")));
  // A failed copy must not create the share folder.
  EXPECT_FALSE(fs::exists(dir / "not-there"));
}

}  // namespace
}  // namespace velmora
