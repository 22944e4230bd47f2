// Logins and unreachable servers: a refused login must end in an error, not
// in a silent guest session, and a server that is not there must end promptly.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "platform/share_fs.h"
#include "share/import_share.h"
#include "share/private_smbd.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Starts one private smbd for the whole suite, so each test resets only the share's contents and
// not the server.
class SmbLoginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::PrivateSmbd::Options options;
    // With guest access off and a fixed password, only the server's own user with "right-pass"
    // should get in, and every other login must be refused.
    options.guest = false;
    options.password = "right-pass";
    smbd_ = std::make_unique<test::PrivateSmbd>(options);
  }
  static void TearDownTestSuite() { smbd_.reset(); }

  void SetUp() override {
    // If the smbd could not start, each test is skipped rather than failed, and the server's
    // reason goes into the message.
    if (!smbd_->error().empty()) GTEST_SKIP() << "no smbd: " << smbd_->error();
    // Empties the share before each test so a patch.sh left by an earlier upload cannot decide the
    // refused-login checks.
    for (const auto& entry : fs::directory_iterator(smbd_->shareDir())) fs::remove_all(entry.path());
    // "done" is four bytes, which is the size a working login must read back.
    test::WriteFile(smbd_->shareDir() / "Result.txt", "done");
    test::WriteFile(pc_ / "patch.sh", "echo");
  }

  // Builds a fresh ShareFs on each call; only the port, user and password are set, and every other
  // ShareConfig field keeps its default.
  std::unique_ptr<ShareFs> Connect(const std::string& user, const std::string& password) {
    ShareConfig config;
    config.smbPort = smbd_->port();
    config.user = user;
    config.password = password;
    return MakeShareFs(config);
  }

  static inline std::unique_ptr<test::PrivateSmbd> smbd_;
  // A new local directory for each test, holding the source file for uploads.
  test::TempDir pc_;
};

TEST_F(SmbLoginTest, TheAccountWithItsPasswordGetsIn) {
  auto share = Connect(smbd_->user(), "right-pass");
  EXPECT_EQ(share->Size(SharePath("127.0.0.1", "Result.txt")), 4);
  EXPECT_TRUE(share->Copy((pc_ / "patch.sh").string(), SharePath("127.0.0.1", "patch.sh")));
  // Reads the file straight from the server's directory, so the check covers both the upload and
  // its content.
  EXPECT_EQ(test::ReadFile(smbd_->shareDir() / "patch.sh"), "echo");
}

TEST_F(SmbLoginTest, RefusedLoginsFailEveryOperation) {
  struct Case {
    const char* what;
    std::string user;
    std::string password;
  };
  // Each case must end in failure and must not fall back to a guest session that could still read
  // or write.
  const Case cases[] = {
      {"wrong password", smbd_->user(), "wrong-pass"},
      {"guest on a share that wants a user", "", ""},
      {"unknown user", "nobody-here", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto share = Connect(c.user, c.password);
    // -1 from Size and nullptr from Open are the failure results checked for every case.
    EXPECT_EQ(share->Size(SharePath("127.0.0.1", "Result.txt")), -1);
    EXPECT_EQ(share->Open(SharePath("127.0.0.1", "Result.txt"), OpenMode::Read), nullptr);
    EXPECT_FALSE(share->Copy((pc_ / "patch.sh").string(), SharePath("127.0.0.1", "patch.sh")));
    EXPECT_FALSE(share->Delete(SharePath("127.0.0.1", "Result.txt")));
  }
  // After all three cases, nothing was uploaded and the delete attempts left Result.txt in place.
  EXPECT_FALSE(fs::exists(smbd_->shareDir() / "patch.sh"));
  EXPECT_TRUE(fs::exists(smbd_->shareDir() / "Result.txt"));
}

// No time is asserted: the test would hang (and time out) if a wait had no end.
TEST(SmbUnreachable, AClosedPortFailsAtOnce) {
  test::ClosedPort closed;
  // Port 0 means no closed port could be found, so the test stops here.
  ASSERT_NE(closed.port(), 0);
  test::TempDir pc;
  test::WriteFile(pc / "Test.dat", "x");
  ShareConfig config;
  config.smbPort = closed.port();
  config.timeoutMs = 2000;
  auto share = MakeShareFs(config);
  EXPECT_EQ(share->Size(SharePath("127.0.0.1", "Test1.dat")), -1);
  EXPECT_FALSE(share->Copy((pc / "Test.dat").string(), SharePath("127.0.0.1", "Test1.dat")));
  // Move runs from the share to the local directory; it must fail without creating the local
  // target.
  EXPECT_FALSE(share->Move(SharePath("127.0.0.1", "Test1.dat"), (pc / "Test1.dat").string()));
  EXPECT_FALSE(share->Delete(SharePath("127.0.0.1", "Test1.dat")));
  EXPECT_TRUE(fs::exists(pc / "Test.dat"));
  EXPECT_FALSE(fs::exists(pc / "Test1.dat"));
}

// A server that accepts the connection and never answers: the request
// time-out ends the wait.
TEST(SmbUnreachable, ASilentServerEndsAtTheTimeOut) {
  // Binds to port 0 on loopback so the kernel picks a free port, which getsockname then reads back
  // into addr.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes connections into the backlog of 4, but nothing ever reads or answers, so
  // only the time-out can end each request.
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ShareConfig config;
  config.smbPort = ntohs(addr.sin_port);
  // A 300 ms time-out keeps the two waits short.
  config.timeoutMs = 300;
  auto share = MakeShareFs(config);
  EXPECT_EQ(share->Size(SharePath("127.0.0.1", "Test1.dat")), -1);
  EXPECT_EQ(share->Open(SharePath("127.0.0.1", "Test1.dat"), OpenMode::CreateTruncate), nullptr);
  ::close(listener);
}

}  // namespace
}  // namespace velmora
