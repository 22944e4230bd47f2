// The files of a fresh appliance, for --init-root and for tests.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "simulator.h"

namespace fs = std::filesystem;

namespace velmora::sim {
namespace {

// The path must start with '/': its first character is dropped, so that root / path stays below
// root. The mode is set after writing, so it does not depend on the umask. A write or permission
// failure throws.
void Put(const fs::path& root, const std::string& path, std::string_view content, unsigned mode = 0644) {
  fs::path host = root / path.substr(1);
  fs::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + host.string());
  fs::permissions(host, static_cast<fs::perms>(mode));
}

// Content of /proc/interrupts, written read-only.
constexpr std::string_view kInterrupts =
    "           CPU0       \n"
    "  1:          0   OpenPIC   Level     i8259 cascade\n"
    " 16:    4128551   OpenPIC   Level     timer\n"
    " 17:     184467   OpenPIC   Level     eth0\n"
    " 18:      32016   OpenPIC   Level     eth1\n"
    " 19:     902113   OpenPIC   Level     ide0\n"
    " 20:       5106   OpenPIC   Level     ehci_hcd, ohci_hcd\n"
    " 21:      11842   OpenPIC   Level     i2c-mpc\n"
    " 22:        733   OpenPIC   Level     serial\n"
    " 23:      21944   OpenPIC   Edge      audio-dma\n"
    "BAD:          0\n";

// Written as /etc/sysconfig/network.config.
constexpr std::string_view kNetworkConfig =
    "# Hifidelio network configuration\n"
    "HOSTNAME=Hifidelio\n"
    "LAN_DHCP=yes\n"
    "LAN_IPADDR=192.168.1.20\n"
    "LAN_NETMASK=255.255.255.0\n"
    "LAN_GATEWAY=192.168.1.1\n"
    "DNS1=192.168.1.1\n"
    "WLAN_ENABLED=yes\n"
    "WLAN_ESSID=hifidelio\n"
    "WLAN_ENCRYPTION=wep\n";

// Written as /opt/XMLs/webradiogenres.xml. It includes entries that sit inside XML comments.
constexpr std::string_view kGenres =
    "<GENRES type=\"webradio\">\n"
    "\t<YELLOWPAGES url=\"http://yp.example.com/legacy/genrelist?k=0000000000000000\"/>\n"
    "\t<!-- <YELLOWPAGES url=\"http://127.0.0.1/cgi-bin/shoutduck.cgi\"/> -->\n"
    "\t<ENTRY name=\"--- 2008-03-01 ---\" keywords=\"\"/>\n"
    "\t<ENTRY name=\"--- Genre ---\" keywords=\"\"/>\n"
    "\t<ENTRY name=\"Abacus\" keywords=\"&amp;search=abacus\"/>\n"
    "\t<ENTRY name=\"Blues\" keywords=\"blues&amp;genre=blues\"/>\n"
    "\t<ENTRY name=\"Classical\" keywords=\"classical&amp;genre=classical &amp;search=opera&amp;br=128\"/>\n"
    "\t<ENTRY name=\"Jazz\" keywords=\"jazz&amp;genre=jazz\"/> <!-- smooth jazz too -->\n"
    "\t<ENTRY name=\"Rock &amp; Roll\" keywords=\"rock&amp;genre=rock\"/>\n"
    "</GENRES>\n"
    "<!-- older list:\n"
    "\t<ENTRY name=\"Polka\" keywords=\"polka&amp;genre=polka\"/>\n"
    "-->\n";

// Job records as the appliance writes them: binary fields and zero bytes
// between, song paths in records of their own.
std::string JobDatabase() {
  // Zero bytes inside literals need an explicit length; without one the string would end at the
  // first zero. The header is 9 bytes.
  std::string db = std::string("JOBDB\x01\x00\x00\x00", 9);
  const char* songs[] = {
      "/data/music/Miles Davis/Kind of Blue/01 So What.mp3",
      "/data/music/Miles Davis/Kind of Blue/02 Freddie Freeloader.mp3",
      "/data/music/Nina Simone/Pastel Blues/03 Be My Husband.mp3",
      "/data/import/Unknown Artist/Track 01.wav",
  };
  // Each record is 0x01, the path, 0x02, one zero byte, then "job=N state=pending" and three zero
  // bytes. The ids run from 1 to 4.
  int id = 1;
  for (const char* song : songs) {
    db += "\x01";
    db += song;
    db += "\x02";
    db += std::string(1, '\0');
    db += "job=" + std::to_string(id++) + " state=pending";
    db += std::string(3, '\0');
  }
  // A short path is placed at the end, outside any record.
  db += "/data";  // too short to be a song
  db += std::string(1, '\0');
  return db;
}

}  // namespace

std::string PizarroImage(std::string_view oldHostReference) {
  // Any other length throws invalid_argument, before any byte is built.
  if (oldHostReference.size() != 19) throw std::invalid_argument("the old host reference has 19 characters");
  // An ELF-like header, filler, and the 26-byte pattern in the second block.
  std::string image("\x7f" "ELF\x01\x02\x01", 7);
  image.resize(5000, '\0');
  // The filler runs from 64 to 4999. For example, byte 64 is (64*37+11)%251 = 2379%251 = 120.
  for (std::size_t i = 64; i < 5000; ++i) image[i] = static_cast<char>((i * 37 + 11) % 251);
  // The reference is padded with zeros to 23 bytes; with "?id" it makes the 26 bytes at offset
  // 5000.
  std::string pattern(oldHostReference);
  pattern.resize(23, '\0');
  pattern += "?id";
  image += pattern;
  // Twenty bytes, including one zero byte, follow the pattern; filler then pads the image to 9000
  // bytes.
  image.append("/station.xml\0http://", 20);
  while (image.size() < 9000) image += static_cast<char>((image.size() * 13 + 5) % 251);
  return image;
}

std::string VersionFileText(std::string_view version) {
  // "VERSION=" and a quote; the numbers as major.0minor.0patch, the form the
  // program reads its three numbers from.
  unsigned a = 0, b = 0, c = 0;
  // Numbers that do not parse stay 0, so "2" gives VERSION="2.00.00".
  std::sscanf(std::string(version).c_str(), "%u.%u.%u", &a, &b, &c);
  char text[64];
  // Only the last digit of the major number is kept and the others are taken modulo 100. For
  // example, "1.2.3" gives VERSION="1.02.03" and "12.5.7" gives VERSION="2.05.07".
  std::snprintf(text, sizeof text, "VERSION=\"%u.%02u.%02u\"\n", a % 10, b % 100, c % 100);
  return text;
}

void InitRoot(const fs::path& root, const RootContent& content) {
  fs::create_directories(root);
  for (const char* dir : {"/audio/import", "/audio/music", "/audio/record", "/root", "/bin", "/sbin", "/lib",
                          "/usr/bin", "/usr/local/bin", "/usr/lib/locale/de_DE", "/usb/mnt", "/mnt", "/mnt2", "/home", "/freedb",
                          "/dev", "/var/log", "/opt/Fidelio/httpd/cgi-bin", "/etc/init.d", "/data/db"}) {
    // dir + 1 skips the leading slash; an absolute right-hand side would make operator/ ignore
    // root.
    fs::create_directories(root / (dir + 1));
  }
  // The import folder is made open to everyone, 0777.
  fs::permissions(root / "audio/import", fs::perms::all);
  Put(root, "/VERSION", VersionFileText(content.version));
  Put(root, "/proc/interrupts", kInterrupts, 0444);
  Put(root, "/tmp/Fidelio.log",
      "pizarro[812]: Fidelio server started\n"
      "pizarro[812]: database /data/db/job.db opened, 4 jobs pending\n"
      "dacapo[815]: network up on eth0\n");
  Put(root, "/data/db/job.db", JobDatabase());
  // Seven bytes with embedded zeros, so the length is given.
  Put(root, "/data/db/job.idx", std::string("IDX\0\0\0\x04", 7));
  Put(root, "/data/updatefile", "update=none\n", 0600);
  Put(root, "/etc/sysconfig/network.config", kNetworkConfig);
  Put(root, "/etc/init.d/fidelio", "#!/bin/sh\n# Fidelio server start and stop\n", 0755);
  // The program image comes from the caller, so tests can pass their own.
  Put(root, "/opt/Fidelio/bin/pizarro", content.pizarro, 0755);
  Put(root, "/opt/Fidelio/bin/dacapo", "#!/bin/bash\n# standby\n", 0755);
  Put(root, "/opt/XMLs/webradiogenres.xml", kGenres);
  // The web-radio CGI program as the installer leaves it (CR LF line ends).
  Put(root, "/opt/Fidelio/httpd/cgi-bin/shoutduck.cgi",
      "#! /usr/local/bin/perl -w\r\n"
      "my $DEV_ID=\"0123456789abcdef\";\r\n"
      "print \"Content-Type: text/xml\\r\\n\\r\\n\";\r\n",
      0755);
  Put(root, "/usr/lib/locale/de_DE/LC_COLLATE", "collate\n");
  // Core dumps for the core dump search.
  Put(root, "/var/core.812", std::string("\x7f" "ELF core", 9));
  Put(root, "/opt/Fidelio/core.1207", std::string("\x7f" "ELF core", 9));
  Put(root, "/bin/core", std::string("\x7f" "ELF core", 9));
}

}  // namespace velmora::sim
