// A raw telnet client for the simulator tests: it sees the bytes as they
// arrive, chunk by chunk, and logs in the way the program does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simulator.h"
#include "support/temp_dir.h"

namespace velmora::sim::test {

inline constexpr std::string_view kClassicRound1{"\xFF\xFD\x18\xFF\xFD\x20\xFF\xFD\x23\xFF\xFD\x27", 12};
inline constexpr std::string_view kClassicRound2{"\xFF\xFD\x1F\xFF\xFB\x05\xFF\xFD\x21", 9};
inline constexpr std::string_view kReply1{"\xFF\xFC\x18\xFF\xFC\x20\xFF\xFC\x23\xFF\xFC\x27", 12};
inline constexpr std::string_view kReply2{"\xFF\xFC\x01\xFF\xFC\x1F\xFF\xFC\x21", 9};

class Client {
 public:
  explicit Client(std::uint16_t port);  // throws when it cannot connect
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void Send(std::string_view bytes);
  // One receive of at most 1024 bytes, waiting up to timeoutMs; empty when
  // nothing came (check closed()).
  std::string Chunk(int timeoutMs = 3000);
  // Reads until the text read by this call contains pattern; returns it.
  std::string ReadUntil(std::string_view pattern, int timeoutMs = 3000);
  // Everything that arrives within ms.
  std::string ReadFor(int ms);
  // True when the peer closes within timeoutMs.
  bool WaitClosed(int timeoutMs = 3000);
  bool closed() const { return closed_; }

  // Negotiation rows, user name and password, then the first prompt.
  // Returns false when the prompt did not come.
  bool Login(const std::string& user, const std::string& password, int promptTimeoutMs = 3000);
  // Sends line + "\n" and returns the output between echo and prompt, with CR LF as LF.
  std::string Run(const std::string& line, int timeoutMs = 5000);

 private:
  int fd_ = -1;
  bool closed_ = false;
};

// A simulator over a fresh root with short timings.
class SimFixture {
 public:
  explicit SimFixture(SimOptions options = {});
  Simulator& sim() { return *sim_; }
  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path Host(const std::string& appliancePath) const { return dir_.path() / appliancePath.substr(1); }
  std::unique_ptr<Client> LoggedIn();

 private:
  velmora::test::TempDir dir_;
  std::unique_ptr<Simulator> sim_;
};

SimOptions FastOptions();

}  // namespace velmora::sim::test
