// The appliance simulator: a telnet server on 127.0.0.1 that behaves like the
// Hifidelio as far as Velmora relies on it, with a shell over a sandbox folder
// that stands for the appliance's root file system.
//
// Typical use in a test:
//
//   velmora::sim::InitRoot(dir);                       // fresh appliance files
//   velmora::sim::Simulator sim({.root = dir});        // listens on a free port
//   connect to 127.0.0.1:sim.port(), log in with sim.user() / sim.password()
//   ...
//   sim.Stop();                                        // or let the destructor do it
//
// Thread-safe: every member may be called from any thread while connections run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::sim {

// How the telnet side opens a connection.
enum class Negotiation {
  // DO 18/20/23/27 in one segment, then DO 1F, WILL 05, DO 21; waits for the
  // answers to its DO requests, then "login:". The first shell prompt comes
  // alone in its own segment.
  Classic,
  // Like a current telnet daemon: further requests (WILL 25, WILL 26, DO 24 in
  // the first segment; DO TIMING-MARK and DO BINARY in a third), waits until
  // every request is answered, sends CR NUL for a bare CR, prints a banner
  // before the login prompt and before the first shell prompt.
  Modern,
};

// Faults. The output faults (split, delay, prompt inside output) apply to what
// the shell sends after the login; negotiation and login prompts stay whole.
struct Faults {
  std::size_t splitBytes = 0;    // send shell output in pieces of this many bytes (0: whole)
  int delayMs = 0;               // pause before each piece of shell output
  int dropAfterCommands = -1;    // answer this many shell lines, then close when the next one arrives (-1: never)
  bool dropMidOutput = false;    // with dropAfterCommands: that next line gets half of its answer before the close
  bool refusePassword = false;   // every password is answered with "Login incorrect"
  bool silentAfterLogin = false; // after a good password nothing more is sent; input is ignored
  int promptInOutputAfter = -1;  // shell lines after this many carry the prompt text inside their output (-1: never)
};
// Note: the login itself sends three shell lines (more /VERSION, ifconfig, cd).

struct SimOptions {
  std::filesystem::path root;          // the appliance's "/"; must exist (see InitRoot)
  std::uint16_t port = 0;              // 0 picks a free port
  std::string hostName = "Hifidelio";  // shown in the prompt "<host>:<dir># "
  std::string user = "root";
  std::string password;                // empty: a random one is made (see Simulator::password)
  std::string version;                 // e.g. "2.4.5": written into <root>/VERSION at start; empty keeps the file
  std::string lanMac = "00:11:22:33:44:55";
  std::string wlanMac = "00:11:22:33:44:66";
  bool wlan = true;                    // false: no eth1 in ifconfig/iwconfig
  Negotiation negotiation = Negotiation::Classic;
  Faults faults;
  int echoGapMs = 20;         // pause between the echo of a line and its output, so they arrive as two chunks
  int rebootCloseMs = 200;    // reboot, shutdown, standby: the connection closes this long after the prompt
  int rebootRefuseMs = 3000;  // ... and connections are refused for this long afterwards
  int logIntervalMs = 500;    // /tmp/Fidelio.log gets a line at this pace while the software runs and /DEBUG exists
};

// Owner and mode that chown/chmod/cp -a keep for a file of the sandbox.
struct FileMeta {
  std::string owner;
  std::string group;
  unsigned mode = 0;  // permission bits, e.g. 0755
  bool operator==(const FileMeta&) const = default;
};

class Simulator {
 public:
  // Starts listening on 127.0.0.1. Throws std::system_error when it cannot,
  // std::invalid_argument when the root is not a folder.
  explicit Simulator(SimOptions options);
  ~Simulator();  // Stop()
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  std::uint16_t port() const;
  const std::string& user() const;
  const std::string& password() const;
  const std::filesystem::path& root() const;

  // Closes the listener and every connection and joins all threads. Prompt:
  // no wait longer than a few milliseconds. Safe to call more than once.
  void Stop();

  // Replaces the faults; connections read them afresh for every line.
  void SetFaults(const Faults& faults);

  // State for tests.
  bool SoftwareRunning() const;               // /etc/init.d/fidelio stop|start|restart
  bool Refusing() const;                      // inside the refusal time after reboot/shutdown/standby
  int Reboots() const;                        // reboot, shutdown and standby so far
  int ConnectionsAccepted() const;
  int LoggedIn() const;                       // successful logins so far
  // Owner and mode of an appliance path such as "/audio/import/x"; nullopt
  // when the file does not exist.
  std::optional<FileMeta> Metadata(std::string_view appliancePath) const;
  // The host path of an appliance path, resolved inside the root.
  std::filesystem::path HostPath(std::string_view appliancePath) const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Bytes of /opt/Fidelio/bin/pizarro: a binary that holds the 26-byte directory
// host pattern (the 19-character reference, zero bytes up to byte 22, "?id"
// at bytes 23 to 25) once, inside its second 4096-byte block.
std::string PizarroImage(std::string_view oldHostReference = "//oldyp.example.com");

struct RootContent {
  std::string version = "2.4.5";  // three numbers; /VERSION holds them in the appliance's own form
  std::string pizarro = PizarroImage();
};

// The content of /VERSION for a version such as "2.4.5".
std::string VersionFileText(std::string_view version);

// Fills a folder with the appliance's files (existing files are replaced):
// /VERSION, /proc/interrupts, /tmp/Fidelio.log, /data/db/job.db,
// /etc/sysconfig/network.config, /opt/Fidelio/bin/pizarro,
// /opt/XMLs/webradiogenres.xml, /audio/{import,music,record}, a few core
// files, and the folders the device functions expect.
void InitRoot(const std::filesystem::path& root, const RootContent& content = {});

}  // namespace velmora::sim
