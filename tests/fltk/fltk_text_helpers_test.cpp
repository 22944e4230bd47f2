// The text rules of the FLTK front end that need no display.
#include <gtest/gtest.h>

#include "platform/fltk/display_text.h"
#include "platform/fltk/file_filter.h"
#include "platform/fltk/ipv4_text.h"

namespace velmora::fltk {
namespace {

// Missing boxes become 0, spaces are skipped, a non-digit box reads 0, and values above 255, even
// very long ones, are cut to 255.
TEST(Ipv4Text, ParsesLenientlyAndFormatsUnpadded) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"192.168.001.001", "192.168.1.1"}, {"10.0.5", "10.0.5.0"}, {" 10. 1.x.7", "10.1.0.7"},
      {"300.1.2.3", "255.1.2.3"},         {"", "0.0.0.0"},        {"99999999999999.1.1.1", "255.1.1.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatIpv4(ParseIpv4(c.in)), c.out) << c.in;
}

TEST(FileFilter, WindowsPatternsBecomeChooserFilters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Settings (*.ini)|*.ini", "Settings (*.ini) (*.ini)"},
      {"Text|*.txt;*.log|All|*.*", "Text ({*.txt,*.log})\tAll (*)"},
      {"*.dat", "*.dat"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooserFilter(c.in), c.out) << c.in;
}

// Valid UTF-8 stays as it is; every byte of a cut or surrogate sequence is read as Latin-1 and
// re-encoded. ForDisplay turns CRLF into LF.
TEST(DisplayText, KeepsUtf8AndReadsStrayBytesAsLatin1) {
  EXPECT_EQ(RepairUtf8("Gr\xc3\xbc\xc3\x9f" "e"), "Gr\xc3\xbc\xc3\x9f" "e");
  EXPECT_EQ(RepairUtf8("Gr\xfc\xdf" "e"), "Gr\xc3\xbc\xc3\x9f" "e");
  EXPECT_EQ(RepairUtf8("\xc3"), "\xc3\x83");  // cut sequence
  EXPECT_EQ(RepairUtf8("\xed\xa0\x80"), "\xc3\xad\xc2\xa0\xc2\x80");  // surrogate
  EXPECT_EQ(ForDisplay("a\r\nb\r\n"), "a\nb\n");
}

}  // namespace
}  // namespace velmora::fltk
