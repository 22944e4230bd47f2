// Pizarro patch (302), DEV_ID editor (303) and network settings (231, 232)
// against the simulator.
#include <filesystem>

#include "build_config.h"
#include "device/connection.h"
#include "operations/file_operations.h"
#include "operations/pizarro_scan.h"
#include "operations_fixture.h"
#include "support/temp_dir.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

using PizarroPatchTest = OperationsTest;

// Copies the pattern into a std::string with its length passed explicitly, so the zero bytes
// inside it are kept and it can be spliced into or compared with file contents.
std::string Pattern(std::string_view reference) {
  auto p = MakePizarroPattern(reference);
  return std::string(p.data(), p.size());
}

// Byte i is (i * 7 + 3) mod 256, so bytes 0, 1 and 2 are 3, 10 and 17. The 26 bytes at offset are
// then overwritten with the old-host pattern. The splice assumes the pattern is 26 bytes long, and
// offset must not exceed size.
std::string ProgramWithPatternAt(size_t offset, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
  bytes.replace(offset, 26, Pattern(build::kPizarroOldHost));
  return bytes;
}

// The first call patches in place and logs 69, 71, 72. The second call finds the new pattern and
// logs 69, 70. Each call leaves a numbered backup on the import share: 1pizarro holds the original
// and 2pizarro the already patched file.
TEST_F(PizarroPatchTest, PatchesOnceThenFindsItPatchedWithABackupEachRun) {
  Connect();
  // The pattern straddles the first block boundary.
  const std::string original = ProgramWithPatternAt(4096 - 13, 3 * 4096 + 100);
  // The program is written under the simulator's host tree, so the app reaches it only through the
  // simulated appliance and the share.
  WriteFile(Appliance("/opt/Fidelio/bin/pizarro"), original);
  PatchPizarroHost(*app);
  // OperationLog holds every line after the login lines, so later calls append to this list and do
  // not replace it.
  EXPECT_EQ(OperationLog(), Statuses({69, 71, 72}));
  std::string expected = original;
  // With offset 4096 - 13 the replaced bytes run from 4083 to 4108 and cross the 4096 boundary, so
  // the patch has to write into two blocks.
  expected.replace(4096 - 13, 26, Pattern(build::kPizarroNewHost));
  EXPECT_EQ(ReadFile(Appliance("/opt/Fidelio/bin/pizarro")), expected);
  EXPECT_EQ(ReadFile(Import("1pizarro")), original);
  // The patched program must keep its executable mode 0755 after it is written back.
  EXPECT_EQ(sim_->Metadata("/opt/Fidelio/bin/pizarro")->mode, 0755u);
  EXPECT_FALSE(model.IsVisible(ids::kProgressBar));

  PatchPizarroHost(*app);
  // The log still holds the first run's three lines, and the second run adds only 69 and 70.
  EXPECT_EQ(OperationLog(), Statuses({69, 71, 72, 69, 70}));
  EXPECT_EQ(ReadFile(Appliance("/opt/Fidelio/bin/pizarro")), expected);
  // The second backup is the first run's patched result, so each run backs up whatever it finds.
  EXPECT_EQ(ReadFile(Import("2pizarro")), expected);
  // The unnumbered working copy must be gone from the share after each run.
  EXPECT_FALSE(std::filesystem::exists(Import("pizarro")));
  EXPECT_EQ(app->state.sessionState, SessionState::On);
}

// The share as the program sees it, with the appliance's copy of pizarro
// coming out empty (a full import disk, say).
class EmptyingShare final : public ShareFs {
 public:
  // Wraps the real share and forwards every call unchanged, except that a Size query for any path
  // ending in "\pizarro" first truncates the host file copy_ to zero bytes, if that file exists.
  EmptyingShare(ShareFs& inner, std::filesystem::path copy) : inner_(inner), copy_(std::move(copy)) {}
  std::unique_ptr<FileHandle> Open(const std::string& p, OpenMode m) override { return inner_.Open(p, m); }
  std::int64_t Size(const std::string& p) override {
    if (p.ends_with("\\pizarro") && std::filesystem::exists(copy_)) std::filesystem::resize_file(copy_, 0);
    return inner_.Size(p);
  }
  bool Copy(const std::string& a, const std::string& b) override { return inner_.Copy(a, b); }
  bool Move(const std::string& a, const std::string& b) override { return inner_.Move(a, b); }
  bool Delete(const std::string& p) override { return inner_.Delete(p); }

 private:
  ShareFs& inner_;
  std::filesystem::path copy_;
};

// When the share copy comes back empty, the run stops after its first status line, shows exactly
// one requester and leaves the program byte for byte as it was.
TEST_F(PizarroPatchTest, EmptyCopyNeverReplacesTheProgram) {
  Connect();
  const std::string original = ProgramWithPatternAt(100, 5000);
  WriteFile(Appliance("/opt/Fidelio/bin/pizarro"), original);
  EmptyingShare emptying(*share, Import("pizarro"));
  // The app talks to the share only through this pointer, so swapping it makes the wrapper see
  // every share call for this one run.
  app->share = &emptying;
  PatchPizarroHost(*app);
  // The pointer is restored before the assertions because emptying is a local that is destroyed at
  // the end of the test.
  app->share = share.get();
  EXPECT_EQ(OperationLog(), Statuses({69}));
  ASSERT_EQ(frontend.Shown().size(), 1u);
  EXPECT_EQ(ReadFile(Appliance("/opt/Fidelio/bin/pizarro")), original);
}

// Without the program on the appliance, only the first status is logged. No requester is shown and
// no backup is made.
TEST_F(PizarroPatchTest, MissingProgramWritesOnlyTheFirstMessage) {
  Connect();
  std::filesystem::remove(Appliance("/opt/Fidelio/bin/pizarro"));
  PatchPizarroHost(*app);
  EXPECT_EQ(OperationLog(), Statuses({69}));
  EXPECT_TRUE(frontend.Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(Import("1pizarro")));
}

using DevIdTest = OperationsTest;

// Each case queues one answer and checks four things: the 16-byte key written to the file, a
// backup of the file as it was, the executable mode, and one reboot that ends the session. A
// cancelled answer writes 16 '#'.
TEST_F(DevIdTest, KeyRuleThenInstallAndReboot) {
  struct Case {
    std::optional<std::string> answer;  // nullopt: cancelled
    std::string key;
  };
  const std::vector<Case> cases = {
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"abc", "abc#############"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
      {std::nullopt, "################"},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    if (first) {
      sim::SimOptions o;
      // rebootRefuseMs makes the simulator refuse connections for a while after each reboot. Later
      // cases wait for that refusal to start and then end before they reconnect.
      o.rebootRefuseMs = 300;
      Connect(o);
      first = false;
    } else {
      // The appliance goes down shortly after the prompt, then comes back.
      ASSERT_TRUE(WaitUntil([&] { return sim_->Refusing(); }, 5000));
      ASSERT_TRUE(WaitUntil([&] { return !sim_->Refusing(); }, 5000));
      // The previous case's reboot dropped the session, so each later case logs in again before it
      // edits.
      ASSERT_TRUE(ToggleConnection(*app));
    }
    const std::string before = ReadFile(Appliance("/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi"));
    const int reboots = sim_->Reboots();
    // A cancel is queued as a negative answer with no text, the same as No().
    if (c.answer) Answer(*c.answer); else frontend.Queue({false, {}});
    EditDevId(*app);
    std::string expected = before;
    // find("DEV_ID=") + 8 skips the seven marker characters and the opening quote. The 16 bytes
    // after that are the key, so the file keeps its size.
    expected.replace(expected.find("DEV_ID=") + 8, 16, c.key);
    EXPECT_EQ(ReadFile(Appliance("/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi")), expected);
    // The backup is overwritten on every case, so it always equals the file as this case found it.
    EXPECT_EQ(ReadFile(Import("Shoutduck/shoutduck.bak")), before);
    EXPECT_EQ(sim_->Metadata("/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi")->mode, 0755u);
    EXPECT_TRUE(WaitUntil([&] { return sim_->Reboots() == reboots + 1; }, 3000));
    EXPECT_EQ(app->state.session.Connection(), nullptr);
    EXPECT_EQ(app->state.sessionState, SessionState::Off);
    EXPECT_TRUE(model.IsEnabled(ids::kConnectButton));
    auto log = OperationLog();
    ASSERT_GE(log.size(), 3u);
    // Only the last three lines are compared, because the log keeps growing across reconnects.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), Statuses({28, 27, 29}));
  }
  // The requester showed the key found in the file.
  EXPECT_EQ(frontend.Requests().back().preset, "ABCDEFGHIJKLMNOP");
}

TEST_F(DevIdTest, NoMarkerOrForeignCharactersInstallNothing) {
  Connect();
  // 'DEV_ID="short";\r\n' gives 17 bytes from the marker on. The marker needs 25 bytes (marker,
  // quote, 16-byte key, quote), so none is found.
  WriteFile(Appliance("/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi"), "#! perl\r\nmy $DEV_ID=\"short\";\r\n");
  EditDevId(*app);
  EXPECT_EQ(frontend.Shown(), std::vector<std::string>{"Error|The file shoutduck.cgi holds no DEV_ID"});
  EXPECT_EQ(sim_->Reboots(), 0);
  EXPECT_EQ(app->state.sessionState, SessionState::On);

  // Far too large to be the CGI program: refused before it is read.
  WriteFile(Appliance("/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi"),
            "my $DEV_ID=\"0123456789abcdef\";" + std::string(2 * 1024 * 1024, 'x'));
  EditDevId(*app);
  // The 2 MiB body is refused on its size, even though it holds a well-formed 16-byte key.
  EXPECT_EQ(frontend.Shown().back(), "Error|Could not read the file shoutduck.cgi");
  EXPECT_EQ(sim_->Reboots(), 0);

  // A quote would end the Perl string: asked again.
  WriteFile(Appliance("/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi"), "my $DEV_ID=\"0123456789abcdef\";\r\n");
  // Two answers are queued: the first holds a quote and is rejected, and the prompt is shown
  // again. The second, "good", is padded to 16 with '#'.
  Answer("ab\";system(1);#");
  Answer("good");
  EditDevId(*app);
  EXPECT_EQ(ReadFile(Appliance("/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi")), "my $DEV_ID=\"good############\";\r\n");
}

using NetworkSettingsTest = OperationsTest;

// The cases show the suffix rule. A name ending in lowercase "config" is kept as given, and any
// other name gets ".config" appended, so "x.CONFIG" becomes "x.CONFIG.config".
TEST_F(NetworkSettingsTest, SavedUnderTheSuffixRule) {
  Connect();
  const std::string config = ReadFile(Appliance("/etc/sysconfig/network.config"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"network", "network.config"}, {"mynetconfig", "mynetconfig"}, {"x.CONFIG", "x.CONFIG.config"}};
  for (const auto& [chosen, stored] : cases) {
    Answer((dir / chosen).string());
    SaveNetworkSettings(*app);
    EXPECT_EQ(ReadFile(dir / stored), config) << chosen;
  }
  // An existing local file is overwritten with the appliance's current settings.
  WriteFile(dir / "network.config", "old");
  Answer((dir / "network").string());
  SaveNetworkSettings(*app);
  EXPECT_EQ(ReadFile(dir / "network.config"), config);
  // The appliance's copy staged on the share is removed once it has been saved locally.
  EXPECT_FALSE(std::filesystem::exists(Import("network.config")));
  EXPECT_EQ(frontend.Requests().back().preset, "network");
  EXPECT_EQ(frontend.Requests().back().pattern, "Settings (*.config)|*.config");
}

// The chosen file replaces the appliance's settings file, owned by root with mode 0755. The run
// logs 61 and 62.
TEST_F(NetworkSettingsTest, SentAndInstalledAsRoot) {
  Connect();
  WriteFile(dir / "mine.config", "IP=10.0.0.9\n");
  Answer((dir / "mine.config").string());
  SendNetworkSettings(*app);
  EXPECT_EQ(ReadFile(Appliance("/etc/sysconfig/network.config")), "IP=10.0.0.9\n");
  auto meta = sim_->Metadata("/etc/sysconfig/network.config");
  EXPECT_EQ(meta->mode, 0755u);
  EXPECT_EQ(meta->owner, "root");
  EXPECT_EQ(OperationLog(), Statuses({61, 62}));
}

TEST_F(NetworkSettingsTest, CancelAndUnreadableFileChangeNothing) {
  Connect();
  const std::string config = ReadFile(Appliance("/etc/sysconfig/network.config"));
  // No answer is queued, so the file requester returns a cancel. Save and send each show the same
  // error and log only their first status, 59 and 61.
  SaveNetworkSettings(*app);  // no answer queued: cancelled
  SendNetworkSettings(*app);
  EXPECT_EQ(frontend.Shown(), (std::vector<std::string>{"Error|No file was selected", "Error|No file was selected"}));
  EXPECT_EQ(OperationLog(), Statuses({59, 61}));
  // The cancelled save left the appliance's copy on the share; a send whose
  // file cannot be read must not install it.
  WriteFile(Import("network.config"), "stale");
  Answer((dir / "missing.config").string());
  SendNetworkSettings(*app);
  EXPECT_EQ(ReadFile(Appliance("/etc/sysconfig/network.config")), config);
  EXPECT_EQ(frontend.Shown().back(), "Error|Could not read the file");
}

}  // namespace
}  // namespace velmora::test
