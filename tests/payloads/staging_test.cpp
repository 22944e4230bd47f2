// Staging payloads into the program directory and on to the share, and what
// is left behind when a write cannot finish.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "app/app.h"
#include "platform/os_services.h"
#include "platform/secret_store.h"
#include "platform/share_fs.h"
#include "platform/toolkit_model.h"
#include "share/payloads.h"
#include "share/staging.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

// The core with a program directory and a local folder for the share of
// device 10.0.0.5; nothing touches a network.
class Staging : public ::testing::Test {
 protected:
  Staging() {
    std::filesystem::create_directories(programDir_);
    std::filesystem::create_directories(shareDir_);
    LinuxOsOptions options;
    options.programDir = programDir_;
    options.headless = true;
    os_ = MakeLinuxOsServices(options);
    ShareConfig config;
    config.localDir = shareDir_;
    share_ = MakeShareFs(config);
    app_ = std::make_unique<App>(ui_, *os_, secrets_);
    app_->share = share_.get();
    app_->state.deviceIp.set("10.0.0.5");
  }

  TempDir root_;
  std::filesystem::path programDir_ = root_ / "program";
  std::filesystem::path shareDir_ = root_ / "share";
  ToolkitModel ui_;
  std::unique_ptr<OsServices> os_;
  SecretStore secrets_{root_ / "key"};
  std::unique_ptr<ShareFs> share_;
  std::unique_ptr<App> app_;
};

TEST_F(Staging, WritesThePayloadWholeOverAnOlderFile) {
  WriteFile(programDir_ / "core.sh", std::string(5000, 'x'));
  ASSERT_TRUE(StagePayload(*app_, "core.sh"));
  EXPECT_EQ(ReadFile(programDir_ / "core.sh"), FindPayload("core.sh")->bytes);
  EXPECT_FALSE(StagePayload(*app_, "no-such-payload"));
  EXPECT_FALSE(std::filesystem::exists(programDir_ / "no-such-payload"));
}

TEST_F(Staging, MoveTakesTheStagedFileAndCopyLeavesIt) {
  WriteFile(shareDir_ / "corekill.sh", "left by an interrupted run");
  ASSERT_TRUE(StageAndMove(*app_, "corekill.sh"));
  EXPECT_FALSE(std::filesystem::exists(programDir_ / "corekill.sh"));
  EXPECT_EQ(ReadFile(shareDir_ / "corekill.sh"), FindPayload("corekill.sh")->bytes);

  ASSERT_TRUE(StageAndCopy(*app_, "patch.sh"));
  EXPECT_EQ(ReadFile(programDir_ / "patch.sh"), FindPayload("patch.sh")->bytes);
  EXPECT_EQ(ReadFile(shareDir_ / "patch.sh"), FindPayload("patch.sh")->bytes);
}

TEST_F(Staging, AProgramDirectoryThatCannotHoldFilesFailsAndMovesNothing) {
  std::filesystem::remove_all(programDir_);
  WriteFile(programDir_, "a file where the folder should be");
  EXPECT_FALSE(StageAndMove(*app_, "core.sh"));
  EXPECT_FALSE(std::filesystem::exists(shareDir_ / "core.sh"));
  EXPECT_FALSE(StageAndCopy(*app_, "gzip"));
  EXPECT_FALSE(std::filesystem::exists(shareDir_ / "gzip"));
}

// A file-size limit cuts the write short: the half-written file is removed
// and the staging reports failure, so nothing goes on to the share.
TEST_F(Staging, AShortWriteLeavesNoFileBehind) {
  const auto* pdf = FindPayload("Help.pdf");
  ASSERT_GT(pdf->bytes.size(), 4096u);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool staged = StageAndMove(*app_, "Help.pdf");
  const bool written = WriteWholeFile(*app_, programDir_ / "other.bin", pdf->bytes);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(staged);
  EXPECT_FALSE(written);
  EXPECT_FALSE(std::filesystem::exists(programDir_ / "Help.pdf"));
  EXPECT_FALSE(std::filesystem::exists(programDir_ / "other.bin"));
  EXPECT_FALSE(std::filesystem::exists(shareDir_ / "Help.pdf"));
}

}  // namespace
}  // namespace velmora::test
