// The device search: candidates, rows in answer order with names, the busy
// bracket, duplicates, replacement by a second search, the take-over.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>

#include "app/dispatch.h"
#include "diagnostics/device_search.h"
#include "diagnostics_fixture.h"
#include "platform/reverse_lookup.h"
#include "support/run_program.h"
#include "ui/ids.h"

namespace velmora::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Puts 127 in the lowest byte and the host in the highest, the layout DottedAddress reads lowest
// byte first; Loopback(1) = 0x0100007F is 127.0.0.1.
constexpr std::uint32_t Loopback(std::uint32_t host) { return 127u | host << 24; }

// Each usable local address yields hosts .1 to .255 of its /24, so index 6 is .7; unparseable
// entries are skipped.
TEST(DeviceSearchCandidates, EveryHostOfEachLocalSlash24) {
  const auto one = SearchCandidates({"192.168.0.7"});
  ASSERT_EQ(one.size(), 255u);
  EXPECT_EQ(DottedAddress(one.front()), "192.168.0.1");
  EXPECT_EQ(DottedAddress(one[6]), "192.168.0.7");
  EXPECT_EQ(DottedAddress(one.back()), "192.168.0.255");
  // Two addresses in one network are not merged: 2 × 255 = 510 candidates.
  EXPECT_EQ(SearchCandidates({"10.1.2.3", "10.1.2.200"}).size(), 510u);  // same network twice
  EXPECT_EQ(DottedAddress(SearchCandidates({"junk", "", "1.2.3", "10.9.8.7"}).front()), "10.9.8.1");
  // Lowest byte first: 0xC0 = 192, 0xA8 = 168, 0x00 = 0, 0x0A = 10.
  EXPECT_EQ(DottedAddress(0x0A00A8C0), "192.168.0.10");
}

struct Search : DiagnosticsHarness {
  explicit Search(std::vector<std::string> local = {"127.0.0.1"}, std::string language = "English")
      : DiagnosticsHarness(std::move(local), std::move(language)) {}
  // Hosts in `answering` answer once their gate opens; all others stay silent.
  void Answering(std::vector<std::uint32_t> hosts) {
    std::map<std::uint32_t, std::shared_ptr<Gate>> mine;
    // Each gate goes into the shared map, so Release and the destructor can open it, and into the
    // copy the rule captures; a later Answering call replaces the rule while earlier gates stay
    // reachable.
    for (auto h : hosts) gates[h] = mine[h] = std::make_shared<Gate>();
    echo.AnswerWith([gates = mine](std::uint32_t address, std::stop_token stop) {
      // With the Loopback layout, the top byte is the last octet of the address.
      auto it = gates.find(address >> 24);
      if (it == gates.end()) return NoAnswer();
      // A stopped probe or a gate still shut after Gate's 20 s bound gives no answer.
      return it->second->Wait(stop) ? Answer(0) : NoAnswer();
    });
  }
  // Only Loopback(1) has a name, so every other answering host must show "No name".
  DeviceSearchOptions Options() {
    return {.echoTimeoutMs = 200, .nameBound = std::chrono::milliseconds(2000),
            .lookupName = [](std::uint32_t a) -> std::optional<std::string> {
              if (a == Loopback(1)) return "localhost";
              return std::nullopt;
            }};
  }
  Rows List() {
    Rows rows;
    for (int r = 0, n = ui.ListCount(ids::kSearchList); r < n; ++r) rows.push_back(ui.ListRow(ids::kSearchList, r));
    return rows;
  }
  // Opens one host's gate, then waits until the list has exactly rowsThen rows, which fixes the
  // order in which rows appear.
  void Release(std::uint32_t host, size_t rowsThen) {
    gates.at(host)->Open();
    ASSERT_TRUE(Eventually([&] { return List().size() == rowsThen; })) << host;
  }
  // Opening every gate lets probes still blocked in a rule return before the harness shuts the app
  // down.
  ~Search() {
    for (auto& [h, g] : gates) g->Open();
  }
  std::map<std::uint32_t, std::shared_ptr<Gate>> gates;
};

// Hosts 1, 7 and 255 stay blocked on their gates while the other 252 candidates return no answer
// at once.
TEST(DeviceSearch, RowsComeInAnswerOrderWithNamesAndTheBracketEndsOn) {
  Search s;
  s.Answering({1, 7, 255});
  StartDeviceSearch(s.app, s.Options());
  EXPECT_EQ(s.LogCount("Your network will be scanned now."), 1u);
  EXPECT_EQ(s.app.state.sessionState, SessionState::On);
  EXPECT_TRUE(s.ui.IsEnabled(ids::kConnectButton));
  // While the search runs, the session stays On and the connect button stays usable; menu item 401
  // is disabled while 201 stays enabled.
  EXPECT_FALSE(s.ui.IsMenuItemEnabled(401));
  EXPECT_TRUE(s.ui.IsMenuItemEnabled(201));
  // Waiting for the 252 silent probes first means the only rows still to come are the three gated
  // ones.
  ASSERT_TRUE(Eventually([&] { return s.echo.Served() >= 252; }));  // the silent ones are done
  s.Release(255, 1);
  s.Release(1, 2);
  s.Release(7, 3);
  // Rows follow the release order 255, 1, 7 and not the address order.
  EXPECT_EQ(s.List(), (Rows{{"127.0.0.255", "No name"}, {"127.0.0.1", "localhost"}, {"127.0.0.7", "No name"}}));
  for (const auto& p : s.echo.Payloads()) ASSERT_EQ(p, "Echo This Message back to me");
}

TEST(DeviceSearch, WindowTextsFollowTheLanguage) {
  struct Case {
    const char* language;
    const char* title;
    int listHeight;
    const char* column1;
    const char* column2;
    const char* button;
  };
  const Case cases[] = {{"Deutsch", "Auswahl ", 430, "IP Adresse", "Gerätename", "Mein Hifidelio"},
                        {"English", "Select ", 440, "IP Address", "Device name", "My Hifidelio"}};
  for (const auto& c : cases) {
    // An empty local list gives no candidates, so only the window's texts and sizes are checked.
    Search s({}, c.language);
    StartDeviceSearch(s.app, s.Options());
    s.ui.Read([&](const ModelData& d) {
      EXPECT_EQ(d.windows.at(ids::kSearchWindow).spec.title, c.title);
      const auto& list = d.gadgets.at(ids::kSearchList).spec;
      EXPECT_EQ(list.h, c.listHeight);
      ASSERT_EQ(list.columns.size(), 2u);
      EXPECT_EQ(list.columns[0].title, c.column1);
      EXPECT_EQ(list.columns[0].width, 100);
      EXPECT_EQ(list.columns[1].title, c.column2);
      EXPECT_EQ(list.columns[1].width, 399);
      EXPECT_EQ(d.gadgets.at(ids::kSearchTakeOver).spec.text, c.button);
    });
    EXPECT_EQ(s.echo.Served(), 0);  // no local address: nothing probed
  }
}

TEST(DeviceSearch, TwoAddressesInOneNetworkListEachHostTwice) {
  Search s({"127.0.0.1", "127.0.0.9"});
  s.Answering({5});
  StartDeviceSearch(s.app, s.Options());
  s.gates.at(5)->Open();
  ASSERT_TRUE(Eventually([&] { return s.List().size() == 2; }));
  EXPECT_EQ(s.List(), (Rows{{"127.0.0.5", "No name"}, {"127.0.0.5", "No name"}}));
}

TEST(DeviceSearch, ASecondSearchEmptiesTheListAndTakesLateRows) {
  Search s;
  s.Answering({3, 4});
  StartDeviceSearch(s.app, s.Options());
  s.Release(3, 1);
  // The old rule, still blocked on host 4's gate, stays with the first search's probe.
  s.Answering({6});  // the second search: only host 6 answers
  StartDeviceSearch(s.app, s.Options());
  EXPECT_TRUE(s.List().empty());
  // Opening host 4's old gate lets the first search's answer arrive after the list was emptied,
  // and it is still added.
  s.Release(4, 1);  // the first search's late answer
  s.Release(6, 2);
  EXPECT_EQ(s.List(), (Rows{{"127.0.0.4", "No name"}, {"127.0.0.6", "No name"}}));
  Dispatch(s.app, {EventKind::Close, ids::kSearchWindow});
  EXPECT_FALSE(s.ui.IsWindowOpen(ids::kSearchWindow));
}

TEST(DeviceSearch, ASlowReverseLookupGivesNoName) {
  Search s;
  s.Answering({2});
  auto hang = std::make_shared<Gate>();
  auto options = s.Options();
  // A 50 ms bound on the lookup that hangs below must give up and show "No name".
  options.nameBound = std::chrono::milliseconds(50);
  options.lookupName = [hang](std::uint32_t) -> std::optional<std::string> {
    hang->Wait();
    return "too-late";
  };
  StartDeviceSearch(s.app, options);
  s.Release(2, 1);
  EXPECT_EQ(s.List(), (Rows{{"127.0.0.2", "No name"}}));
  // Unblocks the lookup thread so it can end before the harness goes.
  hang->Open();
}

TEST(DeviceSearch, TakeOverAdoptsTheSelectedRowAndDisconnects) {
  // With a selection, row 1 (host 9) is adopted; without one, the stored address is kept. Either
  // way the window closes and the session is cancelled once.
  for (bool select : {true, false}) {
    Search s;
    s.app.state.deviceIp.set("127.0.0.200");
    s.Answering({8, 9});
    StartDeviceSearch(s.app, s.Options());
    s.Release(8, 1);
    s.Release(9, 2);
    if (select) s.ui.SelectListRow(ids::kSearchList, 1);
    Dispatch(s.app, {EventKind::Gadget, ids::kSearchTakeOver});
    EXPECT_EQ(s.app.state.deviceIp.get(), select ? "127.0.0.9" : "127.0.0.200");
    EXPECT_FALSE(s.ui.IsWindowOpen(ids::kSearchWindow));
    EXPECT_EQ(s.app.state.sessionState, SessionState::Off);
    EXPECT_EQ(s.LogCount("The telnet connection is cancled."), 1u);
  }
}

// Through the program with the real prober on the loopback /24 only.
TEST(DeviceSearchProgram, LoopbackNetworkAnswersWithHostsFileNames) {
  TempDir dir;
  auto run = RunHeadless(dir.path(), "menu 502\nwait 2500\ndump list 44\nquit\n", {"--local-addresses", "127.0.0.1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Records("log: Your network will be scanned now.").size(), 1u);
  const auto hosts = HostsFile::Read();
  std::set<std::string> seen;
  for (const auto& record : run.Records("list 44: ")) {
    // Skips the 9 characters of "list 44: ".
    const auto cells = record.substr(9);
    const auto tab = cells.find('\t');
    ASSERT_NE(tab, std::string::npos) << record;
    const std::string address = cells.substr(0, tab), name = cells.substr(tab + 1);
    ASSERT_TRUE(address.starts_with("127.0.0.")) << record;
    EXPECT_TRUE(seen.insert(address).second) << "twice: " << address;
    // Skips the 8 characters of "127.0.0." to leave the host number.
    const int host = std::stoi(address.substr(8));
    // The expected name comes from the hosts file, falling back to "No name" as the list does.
    EXPECT_EQ(name, hosts->NameOf(Loopback(host)).value_or("No name")) << record;
  }
  // Every loopback host answers; a probe starved past its 200 ms on a busy
  // machine may be missing, but nearly all must be there.
  EXPECT_GT(seen.size(), 200u);
  EXPECT_TRUE(seen.count("127.0.0.1"));
}

}  // namespace
}  // namespace velmora::test
