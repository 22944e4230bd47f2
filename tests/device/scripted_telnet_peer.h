// A scripted telnet peer on 127.0.0.1 for the byte-exact login cases and the
// faults a well-behaved appliance will not show: a login dialogue as a list
// of steps, then a shell whose replies come from a table. It records every
// byte each connection sends.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

struct PeerStep {
  enum class Kind { Send, Expect, HangUp, Pause };
  Kind kind;
  std::string bytes;  // Send: what to write; Expect: wait until received so far contains it
  int ms = 0;         // Pause
  static PeerStep Send(std::string b) { return {Kind::Send, std::move(b)}; }
  static PeerStep Expect(std::string b) { return {Kind::Expect, std::move(b)}; }
  static PeerStep HangUp() { return {Kind::HangUp, {}}; }
  static PeerStep Pause(int ms) { return {Kind::Pause, {}, ms}; }
};

class ScriptedTelnetPeer {
 public:
  // What the shell writes for a line (without its "\n"); each string is one
  // write with a short pause after it. kHangUp closes, kSilent writes nothing
  // more. Lines not in the table get their echo and the prompt.
  using Replies = std::map<std::string, std::vector<std::string>>;
  static constexpr const char* kHangUp = "<hang up>";
  static constexpr const char* kPrompt = "<prompt>";  // the current prompt
  static constexpr const char* kPause = "<pause>";    // 300 ms, so that the writes around it are two chunks

  // The classic appliance dialogue up to the first shell prompt.
  static std::vector<PeerStep> ClassicLogin(const std::string& user, const std::string& password,
                                            const std::string& host = "hifidelio");
  // The rest of a login that the program drives: version, interfaces, cd.
  static std::vector<PeerStep> AfterFirstPrompt(const std::string& host = "hifidelio",
                                                const std::string& version = "VERSION=\"2.04.05\"",
                                                const std::string& ifconfig = "");
  // Both: a complete classic login that ends in the import folder.
  static std::vector<PeerStep> FullLogin(const std::string& user = "root", const std::string& password = "pw");
  static std::string Ifconfig(const std::string& lanMac, const std::string& wlanMac);  // wlanMac empty: no eth1

  ScriptedTelnetPeer(std::vector<PeerStep> login, Replies replies = {}, std::string host = "hifidelio");
  ~ScriptedTelnetPeer();
  std::uint16_t port() const { return port_; }
  // Everything the current or last connection sent, so far.
  std::string Received() const;
  // Shell lines received after the login dialogue, in order.
  std::vector<std::string> Lines() const;
  // Waits until the received bytes contain text (up to ms).
  bool WaitFor(const std::string& text, int ms = 5000) const;

 private:
  void Serve();
  void Talk(int fd);
  bool WaitReceived(int fd, const std::string& text, int ms);
  bool ReadLine(int fd, std::string& line);
  void Note(const char* data, size_t n);

  std::vector<PeerStep> login_;
  Replies replies_;
  std::string host_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string received_;
  size_t lineStart_ = 0;  // where unread shell input begins in received_
  std::vector<std::string> lines_;
  std::thread thread_;
};

}  // namespace velmora::test
