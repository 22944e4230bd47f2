// Start-up and the settings file, through the headless program.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

// All log records, each with its log prefix, in the order they were written.
std::vector<std::string> LogLines(const ProgramRun& run) { return run.Records("log: "); }

TEST(StartUp, FirstStartCreatesTheFiveLineFileWithAProtectedPassword) {
  TempDir dir;
  // An empty folder means a first start: the file check fails, so the program creates the file and
  // logs each step in both languages.
  auto run = RunHeadless(dir.path(), "quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> expected = {
      "log: Die Inidatei wird geprüft - The Inifile will be tested",
      "log: Die Inidatei ist nicht verfügbar - The Inifile is Not available",
      "log: Die Inidatei wird nun erstellt - The Inifile will be created now",
      "log: Die Inidatei wurde erzeugt - The Inifile is created now"};
  EXPECT_EQ(LogLines(run), expected);

  std::string file = ReadFile(dir / "Velmora.ini");
  // The created file holds the group line and four keys with CRLF ends, and the password is the
  // text between this head and the next CRLF.
  const std::string head = "[Startwerte]\r\nIP Adresse = 192.168.001.001\r\nUser = root\r\nPasswort = ";
  ASSERT_TRUE(file.starts_with(head)) << file;
  EXPECT_TRUE(file.ends_with("\r\nSprache = Deutsch\r\n"));
  std::string password = file.substr(head.size(), file.find("\r\n", head.size()) - head.size());
  // The password is stored in protected form with the VPW1 prefix and holds no blank or tab.
  EXPECT_TRUE(password.starts_with("VPW1:")) << password;
  EXPECT_EQ(password.find_first_of(" \t"), std::string::npos);
  // The first run is English although the file says Deutsch.
  auto second = RunHeadless(dir.path(), "dump text 23\n");
  EXPECT_EQ(second.Records("text 23: "), std::vector<std::string>{"text 23: Benutzer"});
}

TEST(Settings, LanguageValueDecidesTheInterface) {
  struct Case {
    const char* value;      // "Sprache" line content; nullptr: no such line
    const char* label23;    // user label after start-up
    const char* afterSwitch;  // log line of menu 501
  };
  // The interface is German only for the exact value Deutsch or for no line at all, yet menu 501
  // switches to German only from the exact value English, so an empty or lower-case value shows
  // English and still switches to English.
  const Case cases[] = {
      {"", "User", "The language was changed to english."},
      {"english", "User", "The language was changed to english."},
      {"English", "User", "Die Sprache wurde auf Deutsch geändert."},
      {"Deutsch", "Benutzer", "The language was changed to english."},
      {nullptr, "Benutzer", "The language was changed to english."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string ini = "[Startwerte]\r\nIP Adresse = 10.0.5\r\nUser = admin\r\nPasswort = plain\r\n";
    if (c.value) ini += std::string("Sprache = ") + c.value + "\r\n";
    WriteFile(dir / "Velmora.ini", ini);
    auto run = RunHeadless(dir.path(), "dump text 23\ndump text 14\nmenu 501\n");
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    EXPECT_EQ(run.Records("text 23: "), std::vector<std::string>{std::string("text 23: ") + c.label23});
    // Every case stores a three-part address, which is shown with a zero fourth part.
    EXPECT_EQ(run.Records("text 14: "), std::vector<std::string>{"text 14: 10.0.5.0"});
    auto log = LogLines(run);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), std::string("log: ") + c.afterSwitch);
  }
}

TEST(Settings, PlainPasswordIsReadAndStoredProtectedAtTheNextWrite) {
  TempDir dir;
  WriteFile(dir / "Velmora.ini", "[startwerte]\nip adresse=192.168.001.001\nUser =\nPasswort = geheim\n");
  auto run = RunHeadless(dir.path(), "dump text 26\ndump text 24\ndump text 14\nmenu 102\n");
  EXPECT_EQ(run.Records("text 26: "), std::vector<std::string>{"text 26: geheim"});
  EXPECT_EQ(run.Records("text 24: "), std::vector<std::string>{"text 24: "});
  EXPECT_EQ(run.Records("text 14: "), std::vector<std::string>{"text 14: 192.168.1.1"});
  std::string file = ReadFile(dir / "Velmora.ini");
  // The written file uses the canonical key names and CRLF ends, stores the empty user as root,
  // and keeps the password only in protected form.
  EXPECT_NE(file.find("IP Adresse = 192.168.001.001\r\nUser = root\r\nPasswort = VPW1:"), std::string::npos) << file;
  EXPECT_EQ(file.find("geheim"), std::string::npos);
  // And it comes back as the same password.
  auto again = RunHeadless(dir.path(), "dump text 26\n");
  EXPECT_EQ(again.Records("text 26: "), std::vector<std::string>{"text 26: geheim"});
}

TEST(Settings, LostKeyGivesAnEmptyPasswordAndSaysSoOnce) {
  TempDir dir;
  ASSERT_EQ(RunHeadless(dir.path(), "quit\n").exitCode, 0);
  // Removing the config folder made at first start loses the key, so the next start shows an empty
  // password and logs one message about it.
  std::filesystem::remove_all(dir / "config");
  auto run = RunHeadless(dir.path(), "dump text 26\n");
  EXPECT_EQ(run.Records("text 26: "), std::vector<std::string>{"text 26: "});
  EXPECT_EQ(run.Records("log: The stored password").size(), 1u) << run.out;
}

TEST(Settings, WriteAsCompletesTheExtensionAndWriteGoesBackToVelmoraIni) {
  TempDir dir;
  const std::pair<const char*, const char*> names[] = {
      {"backup", "backup.ini"}, {"b2.ini", "b2.ini"}, {"b3.INI", "b3.INI.ini"}};
  std::string script;
  // Each answer-file line gives the name that the next save dialogue returns for menu 103.
  for (auto [given, _] : names) script += "answer-file " + (dir / given).string() + "\nmenu 103\n";
  script += "type 24 other\nmenu 102\n";
  auto run = RunHeadless(dir.path(), script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (auto [_, written] : names) EXPECT_TRUE(std::filesystem::exists(dir / written)) << written;
  // Menu 102 after the saves writes the default settings file again, and the earlier backup keeps
  // the old user.
  EXPECT_NE(ReadFile(dir / "Velmora.ini").find("User = other\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "backup.ini").find("User = other"), std::string::npos);
}

TEST(Settings, ReadAsCancelledReportsTheFileCouldNotBeOpened) {
  TempDir dir;
  auto run = RunHeadless(dir.path(), "answer-cancel\nmenu 101\n");
  auto requesters = run.Records("requester: ");
  ASSERT_GE(requesters.size(), 2u);
  // A cancelled open dialogue is reported like a file that cannot be opened, with an error
  // requester and a log line.
  EXPECT_EQ(requesters[0], "requester: open \"\" \"Velmora\" -> cancel");
  EXPECT_EQ(requesters[1], "requester: message \"Error\" \"The inifile could not be opened!\" -> ok");
  EXPECT_EQ(LogLines(run).back(), "log: The Inifile could not be opened.");
}

TEST(Settings, UnwritableProgramFolderEndsTheProgramBeforeTheLoop) {
  TempDir dir;
  auto blocked = dir / "Velmora.ini";
  std::filesystem::create_directory(blocked);  // neither readable as a file nor creatable
  std::filesystem::create_directory(blocked / "x");
  auto run = RunHeadless(dir.path(), "menu 501\n");
  // Start-up stops after its one failure requester and exits with 0 without acting on the script's
  // menu command; the last log line is the creation failure.
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(LogLines(run).back(), "log: Die Inidatei konnte nicht erzeugt werden - The Inifile will could Not be created");
  EXPECT_EQ(run.Records("requester: ").size(), 1u);
}

}  // namespace
}  // namespace velmora::test
