// The byte-level rules of the session: address text, telnet text, login rows,
// version, MAC and serial fields.
#include <gtest/gtest.h>

#include "device/device_address.h"
#include "device/device_info.h"
#include "device/login_dialogue.h"
#include "device/telnet_text.h"

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(DeviceAddress, ReadsFieldsLeniently) {
  struct Case {
    const char* text;
    std::uint32_t value;
  } cases[] = {
      {"192.168.0.10", 0x0A00A8C0u}, {"", 0},           {"10.0.0", 0x0000000Au},       {" 7.\t8.x.9a", 0x09000807u},
      {"1.256.0.0", 0x00010001u},    {"1.0.1.0", 0x00010001u}, {"-1.0.0.0", 0xFFFFFFFFu}, {"+3.a4.5", 0x00050003u},
      {"255.255.255.255.1", 0xFFFFFFFFu}, {"4294967296.0.0.1", 0x01000000u},
  };
  // The first field lands in the lowest byte and fields are added at their shifts without
  // clipping, so 256 in the second field carries into the third byte, -1 fills all bits and
  // 4294967296 wraps to zero; leading digits of a field count, other fields read as 0, and a fifth
  // field changes nothing.
  for (const auto& c : cases) EXPECT_EQ(ParseDeviceAddress(c.text), c.value) << c.text;
}

TEST(TelnetText, StripsCommandsAndKeepsRequests) {
  // DO 24, WILL 1 twice, a subnegotiation, NOP, IAC IAC, CR NUL, then a zero.
  const std::string raw = "\xFF\xFD\x18" "a\xFF\xFB\x01" "b\xFF\xFB\x01\xFF\xFA\x18\x01\xFF\xF0" "c\xFF\xF1"
                          "d\xFF\xFF" "e\r\0f\0g"s;
  TelnetChunk chunk = ReadTelnetChunk(raw);
  // The text keeps a doubled IAC as one 255 byte and drops the NUL after CR, but any other NUL
  // ends the text.
  EXPECT_EQ(chunk.text, "abcd\xFF" "e\rf");
  // Only the two option requests are collected, one for each option even though WILL 1 arrives
  // twice; the subnegotiation and the NOP give none.
  ASSERT_EQ(chunk.requests.size(), 2u);
  // Refusal answers DO with WONT and WILL with DONT, and a second argument holding refusals
  // already sent keeps those from being sent again.
  EXPECT_EQ(RefuseOptions(chunk.requests), "\xFF\xFC\x18\xFF\xFE\x01");
  EXPECT_EQ(RefuseOptions(chunk.requests, "\xFF\xFC\x18"), "\xFF\xFE\x01");
  // A command cut off at the end of the chunk is dropped, not shown.
  EXPECT_EQ(ReadTelnetChunk("ok\xFF\xFD").text, "ok");
  // Outgoing text doubles each 255 byte so that it cannot start a command.
  EXPECT_EQ(EscapeIac("a\xFF" "b"), "a\xFF\xFF" "b");
}

TEST(SoftwareVersion, ReadsTwoDigitFields) {
  struct Case {
    std::string chunk, version;
  } cases[] = {
      {"VERSION=\"2.04.05\"\r\nhost:~# ", " Vers. 2.4.5"},
      {"VERSION: 02040005", " Vers. 2.4.5"},
      {"12345678", " Vers. 12.34.78"},  // no "VERSION": read from the start
      {"VERSION: 2", " Vers. 2.0.0"},   // beyond the end reads as 0
      {"VERSION=", " Vers. 0.0.0"},
  };
  // With eight digits the third pair is left out, as 12345678 giving 12.34.78 shows; positions
  // past the end read as 0, and each result begins with a space and "Vers.".
  for (const auto& c : cases) EXPECT_EQ(ReadSoftwareVersion(c.chunk), c.version) << c.chunk;
}

TEST(DeviceIds, SerialAndMacs) {
  const std::string eth0 = "eth0      Link encap:Ethernet  HWaddr ";
  const std::string eth1 = "\r\neth1      Link encap:Ethernet  HWaddr ";
  struct Case {
    std::string chunk, lan, wlanShown;
    std::int32_t serial;
  } cases[] = {
      {eth0 + "00:11:22:33:44:55" + eth1 + "00:0A:0B:0C:0D:0E  \r\n", "00:11:22:33:44:55", "00:0A:0B:0C:0D:0E", 3359829},
      {eth0 + "90:11:22:33:44:55  \r\nlo  Link encap:Local Loopback  \r\n", "90:11:22:33:44:55",
       "00:00:00:00:00:00", -1875688363},
      // Cut short: only what is there is read; no out-of-range access.
      {eth0 + "AB:11:22:3", "AB:11:22:3", "00:00:00:00:00:00", 0xAB3},
      {eth0 + "12:34:56:78:9A:BC" + eth1 + "00:1", "12:34:56:78:9A:BC", "00:1", 0x12789ABC},
      {eth0 + "12:34:56:78:9A:BC" + eth1 + "0", "12:34:56:78:9A:BC", "00:00:00:00:00:00", 0x12789ABC},
  };
  // In the full cases the serial is bytes one, four, five and six of the LAN MAC in that order, as
  // 0x12789ABC shows, so a first byte of 0x90 makes the 32-bit value negative; an absent or
  // one-digit WLAN field is shown as all zeros, while a longer partial one is shown as read.
  for (const auto& c : cases) {
    DeviceIds ids = ReadDeviceIds(c.chunk);
    EXPECT_EQ(ids.lanMac, c.lan);
    EXPECT_EQ(ids.WlanMacShown(), c.wlanShown);
    EXPECT_EQ(ids.serialNumber, c.serial) << c.chunk;
  }
}

TEST(DeviceIds, WithoutEth1TakesTheFixedPosition) {
  std::string chunk = "eth0      Link encap:Ethernet  HWaddr 00:11:22:33:44:55  \r\n";
  // Without an eth1 line the WLAN field is cut from a fixed place, 17 characters from offset 37,
  // whatever stands there.
  EXPECT_EQ(ReadDeviceIds(chunk).wlanMac, chunk.substr(37, 17));
}

// The negotiation chunks of a classic login and the refusals expected for each.
const std::string kRow1 = "\xFF\xFD\x18\xFF\xFD\x20\xFF\xFD\x23\xFF\xFD\x27";
const std::string kRow1Reply = "\xFF\xFC\x18\xFF\xFC\x20\xFF\xFC\x23\xFF\xFC\x27";
const std::string kRow2 = "\xFF\xFD\x1F\xFF\xFB\x05\xFF\xFD\x21";
const std::string kRow2Reply = "\xFF\xFC\x01\xFF\xFC\x1F\xFF\xFC\x21";

TEST(LoginDialogue, RowsInOrder) {
  struct Case {
    const char* name;
    LoginState state;
    std::string chunk;
    int row;
    std::string refusals, reply;
    int status;
    // promptMarker is the prompt line's text before "~#", such as "h:", and loginStep counts shell
    // steps: 1 once the version query is sent, 2 after ifconfig, 3 after the change to the import
    // folder.
    LoginState next;
  } cases[] = {
      {"classic row 1", {}, kRow1, 1, "", kRow1Reply, 19, {}},
      {"classic row 2", {}, kRow2, 2, "", kRow2Reply + "\xFF\xFE\x05", 0, {}},
      // Row 2 does not act on this chunk, so its requests are refused with row 1.
      {"both rows in one chunk: row 1", {}, kRow1 + kRow2, 1, "", kRow1Reply + "\xFF\xFC\x1F\xFF\xFE\x05\xFF\xFC\x21",
       19, {}},
      {"modern extras refused with row 1", {}, kRow1 + "\xFF\xFB\x25\xFF\xFB\x26\xFF\xFD\x24", 1, "",
       kRow1Reply + "\xFF\xFE\x25\xFF\xFE\x26\xFF\xFC\x24", 19, {}},
      {"negotiation with login: only negotiation", {}, kRow2 + "login: ", 2, "", kRow2Reply + "\xFF\xFE\x05", 0, {}},
      {"lone requests then login", {}, "\xFF\xFD\x06\xFF\xFD\x00login: "s, 3, "\xFF\xFC\x06\xFF\xFC\x00"s, "root\n", 20,
       {}},
      {"password", {}, "Password: ", 4, "", "secret\n", 21, {}},
      {"login banner is no prompt", {}, "\nLast login: Mon\n\nhost:~# ", 5, "", "more /VERSION\n", 0, {"host:", 1}},
      {"repeated login prompt", {"", 0}, "\r\nLogin incorrect\r\nhifidelio login: ", 3, "", "root\n", 20, {}},
      {"first prompt", {}, "hifidelio:~# ", 5, "", "more /VERSION\n", 0, {"hifidelio:", 1}},
      {"banner before prompt", {}, "Welcome\r\n\r\nhifidelio:~# ", 5, "", "more /VERSION\n", 0, {"hifidelio:", 1}},
      {"CR NUL before prompt", {}, "\r\0hifidelio:~# "s, 5, "", "more /VERSION\n", 0, {"hifidelio:", 1}},
      {"short prompt leaves marker short", {}, "ab~# ", 5, "", "more /VERSION\n", 0, {"ab", 1}},
      {"short marker: prompt again", {"a", 1}, "a~# ", 5, "", "more /VERSION\n", 0, {"a", 1}},
      {"version", {"h:", 1}, "VERSION=02.04.05\r\nh:~# ", 6, "", "ifconfig\n", 22, {"h:", 2}},
      {"interfaces", {"h:", 2}, "eth0 HWaddr 00:11:22:33:44:55", 7, "", "cd /audio/import/\n", 0, {"h:", 3}},
      {"HWaddr too early is nothing", {"h:", 1}, "HWaddr", 0, "", "", 0, {"h:", 1}},
      {"import prompt completes", {"h:", 3}, "h:/audio/import# ", 8, "", "", 0, {"h:", 3}},
      {"unrelated text", {"h:", 3}, "garbage", 0, "", "", 0, {"h:", 3}},
  };
  // Each case plans one turn from a state and a chunk; an HWaddr chunk is acted on only at step 2,
  // unrelated text gives row 0 with no reply, and only row 8 marks login complete.
  for (const auto& c : cases) {
    LoginTurn t = PlanLoginTurn(c.state, c.chunk, "root", "secret");
    EXPECT_EQ(t.row, c.row) << c.name;
    EXPECT_EQ(t.refusals, c.refusals) << c.name;
    EXPECT_EQ(t.reply, c.reply) << c.name;
    EXPECT_EQ(t.status, c.status) << c.name;
    EXPECT_EQ(t.next.promptMarker, c.next.promptMarker) << c.name;
    EXPECT_EQ(t.next.loginStep, c.next.loginStep) << c.name;
    EXPECT_EQ(t.complete, c.row == 8) << c.name;
  }
}

TEST(LoginDialogue, CredentialsAreOneTelnetLine) {
  // A line break would type a second line into the appliance; 255 is IAC.
  EXPECT_EQ(PlanLoginTurn({}, "login:", "root\nreboot", "").reply, "root\n");
  // Only the first line of the user name is sent, and a 255 byte in the password is doubled before
  // the line end.
  EXPECT_EQ(PlanLoginTurn({}, "Password:", "", "p\xFFw").reply, "p\xFF\xFFw\n");
}

}  // namespace
}  // namespace velmora
