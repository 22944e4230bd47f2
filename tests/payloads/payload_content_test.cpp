// What the program carries: the scripts byte for byte or by their rules, the
// archive's members, the CGI program and genre list inside it, the pictures.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "build_config.h"
#include "payload_manifest.h"
#include "platform/png_image.h"
#include "share/payloads.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::test {
namespace {

// A missing payload records a test failure but returns an empty view, so the calling test keeps
// going.
std::string_view Bytes(std::string_view name) {
  const Payload* p = FindPayload(name);
  EXPECT_NE(p, nullptr) << name;
  return p ? p->bytes : std::string_view();
}

// The core dump scripts as their rule builds them: 16 steps over these
// folders, an echo line and a find line each, then three empty lines.
std::string CoreScript(bool kill) {
  // The first twelve folders use "core.*" and the last four "core*". Step 1 gives "echo 1 var" and
  // "find /var -name 'core.*' -type f -print". The delete variant appends the -exec rm clause to
  // each find line.
  const std::pair<const char*, const char*> steps[] = {
      {"var", "core.*"}, {"usr", "core.*"}, {"usb", "core.*"},  {"tmp", "core.*"},   {"sbin", "core.*"},
      {"root", "core.*"}, {"proc", "core.*"}, {"opt", "core.*"}, {"mnt2", "core.*"}, {"mnt", "core.*"},
      {"lib", "core.*"}, {"home", "core.*"}, {"freedb", "core*"}, {"etc", "core*"}, {"dev", "core*"},
      {"bin", "core*"}};
  std::string s;
  int n = 0;
  for (auto [dir, pattern] : steps) {
    s += "echo " + std::to_string(++n) + " " + dir + "\n";
    s += std::string("find /") + dir + " -name '" + pattern + "' -type f -print" + (kill ? " -exec rm {} \\;" : "") +
         "\n";
  }
  return s + "\n\n\n";
}

TEST(PayloadCatalogue, EveryEntryIsPresentAndNamedOnce) {
  std::set<std::string_view> names;
  for (const auto& p : PayloadCatalogue()) {
    EXPECT_FALSE(p.bytes.empty()) << p.name;
    // insert(...).second is false on a repeated name, which catches duplicates in the catalogue.
    EXPECT_TRUE(names.insert(p.name).second) << p.name;
  }
  EXPECT_EQ(names.size(), 11u);
  for (int image : {29, 28, 50}) EXPECT_NE(FindImagePayload(image), nullptr) << image;
  EXPECT_EQ(FindPayload("nothing"), nullptr);
  EXPECT_EQ(FindPayload("core.sh")->route, PayloadRoute::StageAndMove);
  EXPECT_EQ(FindPayload("patch.tgz")->route, PayloadRoute::StageAndCopy);
  EXPECT_EQ(Bytes("Help.pdf").substr(0, 8), "%PDF-1.4");
}

TEST(CoreDumpScripts, AreExactlyTheirSixteenSteps) {
  // The sizes differ by 240 = 16 × 15, the 15 bytes of " -exec rm {} \;" added on each of the 16
  // find lines.
  EXPECT_EQ(Bytes("core.sh").size(), 838u);
  EXPECT_EQ(Bytes("corekill.sh").size(), 1078u);
  EXPECT_EQ(Bytes("core.sh"), CoreScript(false));
  EXPECT_EQ(Bytes("corekill.sh"), CoreScript(true));
}

TEST(ApplianceScripts, AreLatin1WithLineFeedsAndPassBashSyntaxCheck) {
  TempDir dir;
  for (const char* name : {"patch.sh", "rebuild.sh", "core.sh", "corekill.sh"}) {
    SCOPED_TRACE(name);
    std::string_view bytes = Bytes(name);
    EXPECT_EQ(bytes.find('\r'), std::string_view::npos);
    // Latin-1: "muß" and the umlauts are single bytes, never UTF-8 pairs.
    EXPECT_EQ(bytes.find("\xc3"), std::string_view::npos);
    WriteFile(dir / name, bytes);
    // "bash -n" parses the script without running it, so a syntax error shows up as a nonzero
    // exit.
    auto check = RunCommand({"bash", "-n", (dir / name).string()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
  }
  EXPECT_NE(Bytes("patch.sh").find("Die Installation mu\xdf hier abgebrochen werden."), std::string_view::npos);
  // patch.sh ends without a final line feed, while rebuild.sh ends with one.
  EXPECT_NE(Bytes("patch.sh").back(), '\n');
  EXPECT_EQ(Bytes("rebuild.sh").back(), '\n');
}

TEST(ApplianceScripts, InstallerCountsDownItsBannersInOrder) {
  std::string_view s = Bytes("patch.sh");
  size_t at = 0;
  // The banners must count down from 8 to 0, and each is searched for after the end of the one
  // before.
  for (int n = 8; n >= 0; --n) {
    std::string banner = "<<<<<<<<<<<<<<<<<<<< " + std::to_string(n) + " Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>";
    size_t found = s.find(banner, at);
    ASSERT_NE(found, std::string_view::npos) << banner;
    at = found + banner.size();
  }
  // The server software is down from step 2 to the end of step 1.
  EXPECT_LT(s.find("/etc/init.d/fidelio stop"), s.find("shoutduck.cgi /opt/Fidelio"));
  EXPECT_GT(s.find("/etc/init.d/fidelio start"), s.find("/opt/XMLs/webradiogenres.xml"));
  EXPECT_TRUE(s.ends_with("rm /audio/import/shoutduck.cgi"));
}

TEST(ApplianceScripts, RescueEndsWithItsCompletionMarker) {
  std::string_view s = Bytes("rebuild.sh");
  EXPECT_TRUE(s.ends_with("echo Datenrettung abgeschlossen\n"));
  for (const char* dir : {"music", "import", "record", "db", "etc/sysconfig"})
    EXPECT_NE(s.find(std::string("/usb/mnt/$P/") + dir), std::string_view::npos) << dir;
  EXPECT_NE(s.find("for P in USB USB1 USB2 USB3 USB4 USB5; do"), std::string_view::npos);
}

struct Member {
  std::string mode, owner;
  long size = 0;
};

// Each "tar -tvzf" line is split on whitespace into mode, owner/group, size, date, time and name.
// A directory's trailing slash is dropped so its name matches the sets below.
std::map<std::string, Member> ListArchive(const std::filesystem::path& tgz) {
  auto run = RunCommand({"tar", "-tvzf", tgz.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, Member> members;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    Member m;
    std::string date, time, name;
    f >> m.mode >> m.owner >> m.size >> date >> time >> name;
    if (name.size() > 1 && name.back() == '/') name.pop_back();
    members[name] = m;
  }
  return members;
}

class PatchArchive : public ::testing::Test {
 protected:
  // Each test gets the archive payload written afresh into its own temporary folder.
  void SetUp() override { WriteFile(dir_ / "patch.tgz", Bytes("patch.tgz")); }
  std::string Extract(const std::string& member) {
    // -O writes the member's bytes to standard output, so run.out is the member itself.
    auto run = RunCommand({"tar", "-xzOf", (dir_ / "patch.tgz").string(), member});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
  TempDir dir_;
};

TEST_F(PatchArchive, HoldsTheComponentsWithTheirOwnersAndModes) {
  auto members = ListArchive(dir_ / "patch.tgz");
  const char* languages[] = {"bg", "ca", "cs", "da", "de", "el", "es", "et", "fr", "gl", "he", "hr", "hu", "it",
                             "ja", "nl", "no", "pl", "pt_BR", "ro", "ru", "sk", "sl", "sv", "tr", "uk", "zh_CN",
                             "zh_TW"};
  std::set<std::string> files = {"./wget/bin/wget", "./webradiogenres.xml", "./shoutduck.cgi", "./perl",
                                 "./libssl.so.2",   "./libcrypto.so.2"};
  std::set<std::string> dirs = {"./wget", "./wget/bin", "./wget/share", "./wget/share/locale"};
  for (const char* lang : languages) {
    std::string base = std::string("./wget/share/locale/") + lang;
    dirs.insert(base);
    dirs.insert(base + "/LC_MESSAGES");
    files.insert(base + "/LC_MESSAGES/wget.mo");
  }
  // 6 + 28 files and 4 + 2 × 28 folders make 94 members. The +1 is ./gzip, which is checked on its
  // own below.
  EXPECT_EQ(members.size(), files.size() + dirs.size() + 1);
  for (const auto& name : files) {
    ASSERT_TRUE(members.count(name)) << name;
    EXPECT_EQ(members[name].mode, "-rw-rw-rw-") << name;
    EXPECT_EQ(members[name].owner, "fidelio/fidelio") << name;
  }
  for (const auto& name : dirs) {
    ASSERT_TRUE(members.count(name)) << name;
    EXPECT_EQ(members[name].mode, "drwxrwxrwx") << name;
    EXPECT_EQ(members[name].owner, "fidelio/fidelio") << name;
  }
  ASSERT_TRUE(members.count("./gzip"));
  EXPECT_EQ(members["./gzip"].mode, "-rw-r--r--");
  EXPECT_EQ(members["./gzip"].owner, "root/root");
  // Every gzip stream begins with the bytes 1f 8b, so ./gzip must hold compressed data.
  EXPECT_EQ(Extract("./gzip").substr(0, 2), "\x1f\x8b");
}

TEST_F(PatchArchive, CgiProgramHasItsFormAndCrLfLines) {
  std::string cgi = Extract("./shoutduck.cgi");
  EXPECT_TRUE(cgi.starts_with("#! /usr/local/bin/perl -w\r\n"));
  size_t lineFeeds = 0;
  for (size_t i = 0; i < cgi.size(); ++i)
    if (cgi[i] == '\n') {
      ++lineFeeds;
      // Every line feed in the CGI program must follow a carriage return. The first bare line feed
      // fails with its offset.
      EXPECT_TRUE(i > 0 && cgi[i - 1] == '\r') << "bare line feed at " << i;
    }
  EXPECT_GT(lineFeeds, 5u);
  EXPECT_TRUE(std::regex_search(cgi, std::regex("\r\nmy \\$DEV_ID=\"[A-Za-z0-9]{16}\";\r\n")));
  EXPECT_NE(cgi.find("\"/opt/wget/bin/wget\""), std::string::npos);
  EXPECT_NE(cgi.find("/legacy/genrelist?k="), std::string::npos);
}

// The CGI program run by perl against a wget stand-in that shows its
// arguments: the query reaches wget as one argument and never a shell.
TEST_F(PatchArchive, CgiProgramFetchesWithTheQueryAndStripsTheSuffix) {
  std::string cgi = Extract("./shoutduck.cgi");
  const std::string fakeWget = (dir_ / "wget").string();
  WriteFile(fakeWget,
            "#!/bin/sh\n"
            "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
            "printf '\\n<station name=\"Jazz Bar" + std::string(build::kShoutduckSuffix) + "\"/>\\n'\n");
  // owner_all makes the written script executable, so the CGI program can run it.
  std::filesystem::permissions(fakeWget, std::filesystem::perms::owner_all);
  // The wget path inside the CGI program is pointed at the script in the temporary folder.
  cgi.replace(cgi.find("/opt/wget/bin/wget"), std::string("/opt/wget/bin/wget").size(), fakeWget);
  WriteFile(dir_ / "shoutduck.cgi", cgi);
  // The query holds a semicolon, a backtick and an ampersand. If any part of it reached a shell,
  // the touch would create the pwned file.
  const std::string query = "genre=Jazz;touch " + (dir_ / "pwned").string() + "&x=`id`";
  auto run = RunCommand({"perl", (dir_ / "shoutduck.cgi").string()}, {"QUERY_STRING=" + query});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("Content-Type: text/xml\r\n\r\n")) << run.out;
  const std::string url = std::string("http://") + build::kShoutduckHost + "/legacy/genrelist?k=" +
                          build::kShoutduckDevId + "&mt=mpeg&" + query;
  // The brackets show -q, -O, - and the URL arriving as four separate arguments, with the query
  // inside the URL unchanged.
  EXPECT_NE(run.out.find("[-q][-O][-][" + url + "]"), std::string::npos)
      << run.out;
  // The station name must lose the build's suffix on its way to the output.
  EXPECT_NE(run.out.find("<station name=\"Jazz Bar\"/>"), std::string::npos) << run.out;
  // The missing file proves the query was never interpreted by a shell.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
}

TEST_F(PatchArchive, GenreListHasItsFrameGroupsAndEntries) {
  std::string xml = Extract("./webradiogenres.xml");
  EXPECT_TRUE(xml.starts_with("<GENRES type=\"webradio\">\n"));
  const size_t close = xml.find("</GENRES>\n");
  ASSERT_NE(close, std::string::npos);
  EXPECT_NE(xml.find(std::string("<YELLOWPAGES url=\"http://") + build::kShoutduckHost + "/legacy/genrelist?k=" +
                     build::kShoutduckDevId + "&amp;mt=mpeg&amp;\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("/cgi-bin/shoutduck.cgi"), std::string::npos);
  // Each keyword token is either X&amp;genre=Y or &amp;search=Z with an optional &amp;br= number.
  // Tokens are separated by single spaces, and the last one is closed by the quote.
  const std::regex entry(
      "\t<ENTRY name=\"[^\"]+\" keywords=\"(([^\" ]+&amp;genre=[^\" ]+|&amp;search=[^\" &]+(&amp;br=[0-9]+)?)"
      "( |\"))+/>");
  std::istringstream lines(xml.substr(0, close));
  int entries = 0;
  std::vector<std::string> groups;
  for (std::string line; std::getline(lines, line);) {
    // Commented-out entries are skipped, so only live entries are counted and matched.
    if (line.find("<ENTRY") == std::string::npos || line.starts_with("<!--")) continue;
    ++entries;
    EXPECT_TRUE(std::regex_match(line, entry)) << line;
    if (line.find("name=\"--- ") != std::string::npos) groups.push_back(line.substr(line.find("---")));
  }
  EXPECT_EQ(entries, 249);
  ASSERT_EQ(groups.size(), 6u);
  const char* names[] = {"Portal", "Station", "Interpret", "Instrument", "Genre"};
  // groups[0], the first header, is not checked. The next five must carry these names in this
  // order.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(groups[i + 1].starts_with(std::string("--- ") + names[i] + " ---"));
  EXPECT_NE(xml.find("\t<ENTRY name=\"Abacus\" keywords=\"&amp;search=abacus\"/>"), std::string::npos);
}

TEST(Pictures, DecodeToTheirSizesFrom8BitRgbaPngs) {
  const struct {
    int id, width, height;
  } cases[] = {{29, 150, 100}, {28, 150, 100}, {50, 100, 75}};
  for (auto c : cases) {
    std::string_view png = FindImagePayload(c.id)->bytes;
    ASSERT_GT(png.size(), 26u);
    // A PNG's fixed 8-byte signature and the IHDR length, type, width and height fields (4 bytes
    // each) put bit depth at byte 24 and colour type at byte 25.
    EXPECT_EQ(static_cast<unsigned char>(png[24]), 8) << c.id;   // bit depth
    EXPECT_EQ(static_cast<unsigned char>(png[25]), 6) << c.id;   // colour type RGBA
    auto image = DecodePng(png);
    ASSERT_TRUE(image) << c.id;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
  }
}

// The committed manual is what its source builds to, byte for byte.
TEST(Manual, MatchesItsSource) {
  if (RunCommand({"sh", "-c", "command -v gropdf"}).exitCode != 0) GTEST_SKIP() << "groff's gropdf is not installed";
  TempDir dir;
  auto build = RunCommand({"bash", std::string(VELMORA_SOURCE_DIR) + "/docs/manual/build.sh", (dir / "Help.pdf").string()});
  ASSERT_EQ(build.exitCode, 0) << build.err;
  // == is used instead of EXPECT_EQ so that a mismatch reports only the message and does not print
  // both PDFs.
  EXPECT_TRUE(ReadFile(dir / "Help.pdf") == Bytes("Help.pdf")) << "run docs/manual/build.sh and commit payloads/Help.pdf";
}

TEST(Version, SaysWhetherTheBuildCarriesStandIns) {
  auto run = RunCommand({VELMORA_BINARY, "--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Velmora 3.25\n"), std::string::npos);
  // When kPayloadStandIns is zero, the version text must say so and nothing more is checked.
  // Otherwise it must give that count together with kPayloadStandInNames.
  if (build::kPayloadStandIns == 0) {
    EXPECT_NE(run.out.find("no stand-ins"), std::string::npos) << run.out;
    return;
  }
  EXPECT_NE(run.out.find(std::to_string(build::kPayloadStandIns) + " stand-in PowerPC programs (" +
                         build::kPayloadStandInNames + ")"),
            std::string::npos)
      << run.out;
  // A stand-in says what it is and fails.
  TempDir dir;
  WriteFile(dir / "rsync", FindPayload("rsync")->bytes);
  auto standIn = RunCommand({"sh", (dir / "rsync").string()});
  EXPECT_NE(standIn.exitCode, 0);
  EXPECT_NE(standIn.err.find("stand-in"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
