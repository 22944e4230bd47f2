// The report-mail settings file: build defaults overridden key by key, and a
// password in clear turned into its protected form in place.
#include <gtest/gtest.h>

#include "build_config.h"
#include "mail/report_mail_settings.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each test gets a fresh temporary folder; the key file sits in its "key" subfolder, and Load
// reads file_ through that store.
class ReportMailSettingsFile : public testing::Test {
 protected:
  ReportMailSettings Load() { return LoadReportMailSettings(file_, secrets_); }

  TempDir dir_;
  std::filesystem::path file_ = dir_ / "VelmoraMail.ini";
  SecretStore secrets_{dir_ / "key" / "secret.key"};
};

TEST_F(ReportMailSettingsFile, FileOverridesDefaultsKeyByKey) {
  const auto defaults = DefaultReportMailSettings();
  EXPECT_EQ(defaults.port, build::kMailPort);
  EXPECT_EQ(defaults.server, build::kMailServer);

  struct Case {
    const char* name;
    std::string file;
    std::string server;
    std::uint16_t port;
    std::string sender;
  };
  // Covers CRLF line ends, spaces around '=', a group name in any case and keys outside [Mail]
  // being ignored. A port above 65535 or one with letters keeps the default; User is never set, so
  // it stays the default.
  const Case cases[] = {
      {"no file", "", defaults.server, defaults.port, defaults.sender},
      {"two keys", "[Mail]\r\nServer = mail.test\r\nPort=587\r\n", "mail.test", 587, defaults.sender},
      {"group in any case", "[mail]\nSender=ops@test\n", defaults.server, defaults.port, "ops@test"},
      {"other group ignored", "[Other]\nServer=x\n[Mail]\nPort=25\n", defaults.server, 25, defaults.sender},
      {"bad ports keep the default", "[Mail]\nPort=70000\n", defaults.server, defaults.port, defaults.sender},
      {"port with letters", "[Mail]\nPort=25x\n", defaults.server, defaults.port, defaults.sender},
  };
  for (const auto& c : cases) {
    // Removing the file first keeps one case's file from leaking into the next and makes "no file"
    // truly absent.
    std::filesystem::remove(file_);
    if (!c.file.empty()) WriteFile(file_, c.file);
    auto s = Load();
    EXPECT_EQ(s.server, c.server) << c.name;
    EXPECT_EQ(s.port, c.port) << c.name;
    EXPECT_EQ(s.sender, c.sender) << c.name;
    EXPECT_EQ(s.user, defaults.user) << c.name;
  }
}

TEST_F(ReportMailSettingsFile, PasswordInClearIsUsedAndStoredProtected) {
  WriteFile(file_, "; report account\r\n[Mail]\r\nUser=report\r\nPassword=top secret\r\nSender=a@test\r\n");
  EXPECT_EQ(Load().password, "top secret");

  const std::string stored = ReadFile(file_);
  EXPECT_EQ(stored.find("top secret"), std::string::npos);
  // +9 skips the nine characters of "Password=".
  const auto start = stored.find("Password=") + 9;
  const auto value = stored.substr(start, stored.find("\r\n", start) - start);
  EXPECT_TRUE(SecretStore::IsProtected(value));
  // The whole file is compared, so the comment, key order and CRLF endings must survive; only the
  // value changes.
  EXPECT_EQ(stored, "; report account\r\n[Mail]\r\nUser=report\r\nPassword=" + value + "\r\nSender=a@test\r\n");

  // A second load decrypts the protected value and leaves the file byte for byte as it was.
  EXPECT_EQ(Load().password, "top secret");
  EXPECT_EQ(ReadFile(file_), stored) << "a protected value is left alone";
}

TEST_F(ReportMailSettingsFile, UndecryptableStoredPasswordCountsAsEmpty) {
  WriteFile(file_, "[Mail]\nPassword=x\n");
  // This load protects "x" under the key; once the key file is removed, the stored value cannot be
  // decrypted.
  Load();
  std::filesystem::remove(dir_ / "key" / "secret.key");
  EXPECT_EQ(Load().password, "");
}

}  // namespace
}  // namespace velmora
