// Job database (311, 312) and genre list (304) against the simulator.
#include <filesystem>

#include "app/dispatch.h"
#include "operations/file_operations.h"
#include "operations_fixture.h"
#include "support/temp_dir.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

using namespace std::string_literals;
using JobDatabaseTest = OperationsTest;

TEST_F(JobDatabaseTest, ListsSongsInRedThenTheBlackSummaryAndRemovesTheCopy) {
  Connect();
  // The database mixes control bytes, line ends and NULs; the expected text lists three songs, the
  // first one without its leading slash.
  WriteFile(Appliance("/data/db/job.db"),
            "\x01/data/music/Artist/Title.mp3\x02\n  /xdata1\r\n/data\0ab\0abdata\0"s);
  AnalyseJobDatabase(*app);
  const std::string text = model.Text(ids::kOutputText);
  EXPECT_EQ(text,
            "data/music/Artist/Title.mp3\ndata\ndat\n"
            "Number of songs in the Job.db = 3\nAnalyzing has finished.\nDeleting the copy of the Job.db");
  std::vector<ColourRun> runs;
  Rgb current;
  // The colour runs are read inside model.Read, which hands the gadget data to the callback.
  model.Read([&](const ModelData& d) {
    runs = d.gadgets.at(ids::kOutputText).runs;
    current = d.gadgets.at(ids::kOutputText).currentColour;
  });
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front().offset, 0u);
  EXPECT_EQ(runs.back().colour, (Rgb{255, 0, 0}));  // summary too: black comes after it
  EXPECT_EQ(current, (Rgb{0, 0, 0}));
  // After login, the log holds exactly these four status messages in this order.
  EXPECT_EQ(OperationLog(), Statuses({46, 49, 47, 48}));
  EXPECT_FALSE(std::filesystem::exists(Import("job.db")));
  EXPECT_EQ(app->state.sessionState, SessionState::On);
}

TEST_F(JobDatabaseTest, MissingDatabaseGivesErrorSixAndZeroSongs) {
  Connect();
  std::filesystem::remove(Appliance("/data/db/job.db"));
  app->state.language.set("Deutsch");
  AnalyseJobDatabase(*app);
  EXPECT_EQ(frontend.Shown(), std::vector<std::string>{"Fehler|Konnte die Datei nicht lesen, oder sie ist leer!"});
  // With German selected, even a missing file still prints a zero count, the end of the analysis,
  // and the line about deleting the copy.
  EXPECT_EQ(model.Text(ids::kOutputText),
            "Anzahl der Songs im Job = 0\nAnalyse ist beendet.\nBitte warten ich l\xc3\xb6sche die Kopie");
}

TEST_F(JobDatabaseTest, DeletionAsksOnItsWorker) {
  Connect();
  // Menu 312 asks its question on the worker, so each answer is queued before the dispatch and the
  // result is polled; No leaves the database and the log untouched.
  No();
  Dispatch(*app, {EventKind::Menu, 312});
  ASSERT_TRUE(WaitUntil([&] { return frontend.Shown().size() == 1 && app->state.sessionState == SessionState::On; }));
  EXPECT_TRUE(std::filesystem::exists(Appliance("/data/db/job.db")));
  EXPECT_TRUE(OperationLog().empty());

  Yes();
  Dispatch(*app, {EventKind::Menu, 312});
  ASSERT_TRUE(WaitUntil([&] { return OperationLog().size() == 5 && app->state.sessionState == SessionState::On; }));
  EXPECT_EQ(frontend.Shown().back(), "Error|All active Jobs will be lost, are you shure to delete the Job.db file?");
  // On Yes, the software is stopped and restarted around the deletion, as the five statuses and
  // SoftwareRunning show, and both job.db and job.idx are removed.
  EXPECT_EQ(OperationLog(), Statuses({50, 24, 48, 51, 26}));
  EXPECT_FALSE(std::filesystem::exists(Appliance("/data/db/job.db")));
  EXPECT_FALSE(std::filesystem::exists(Appliance("/data/db/job.idx")));
  EXPECT_TRUE(sim_->SoftwareRunning());
}

using GenreListTest = OperationsTest;

TEST_F(GenreListTest, ListsEntriesUpToTheEndElementOnceAcrossRuns) {
  Connect();
  // The YELLOWPAGES line is skipped, the commented-out "Old" entry is still listed, the Latin-1
  // name becomes UTF-8, and the line holding </GENRES> ends the listing, its own entry included.
  WriteFile(Appliance("/opt/XMLs/webradiogenres.xml"),
            "<GENRES type=\"webradio\">\n"
            "\t<YELLOWPAGES url=\"http://x/legacy/genrelist?k=1\"/>\n"
            "\t<ENTRY name=\"Abacus\" keywords=\"&amp;search=abacus\"/>\n"
            "<!-- <ENTRY name=\"Old\" keywords=\"old\"/> -->\n"
            "\t<ENTRY name=\"B\xe4r\" keywords=\"b\"/>\r\n"
            "\t<ENTRY name=\"Last\" keywords=\"x\"/></GENRES>\n"
            "<!-- <ENTRY name=\"After\" keywords=\"a\"/> -->\n");
  // Two runs give the same three rows, so each run replaces the list instead of adding to it.
  for (int run = 0; run < 2; ++run) {
    ShowGenreList(*app);
    ASSERT_EQ(model.ListCount(ids::kGenreList), 3);
    EXPECT_EQ(model.ListRow(ids::kGenreList, 0), (std::vector<std::string>{"Abacus", "&amp;search=abacus"}));
    EXPECT_EQ(model.ListRow(ids::kGenreList, 1), (std::vector<std::string>{"Old", "old"}));
    EXPECT_EQ(model.ListRow(ids::kGenreList, 2), (std::vector<std::string>{"B\xc3\xa4r", "b"}));
  }
  EXPECT_EQ(model.Text(ids::kGenreInstall), "Install");
  // A backup of the genre file is kept in the share's Shoutduck folder.
  EXPECT_TRUE(std::filesystem::exists(Import("Shoutduck/webradiogenres.bak")));
  EXPECT_EQ(app->state.sessionState, SessionState::On);
}

TEST_F(GenreListTest, FileWithoutLineEndsOrWithAHugeLine) {
  Connect();
  // A name of 1 << 20 = 1048576 bytes must come through whole, and the last entry counts even
  // without a final line end.
  std::string huge = "\t<ENTRY name=\"" + std::string(1 << 20, 'n') + "\" keywords=\"k\"/>\n";
  WriteFile(Appliance("/opt/XMLs/webradiogenres.xml"), huge + "\t<ENTRY name=\"End\" keywords=\"e\"/>");
  ShowGenreList(*app);
  ASSERT_EQ(model.ListCount(ids::kGenreList), 2);
  EXPECT_EQ(model.ListRow(ids::kGenreList, 0)[0].size(), size_t{1} << 20);
  EXPECT_EQ(model.ListRow(ids::kGenreList, 1)[0], "End");
}

}  // namespace
}  // namespace velmora::test
