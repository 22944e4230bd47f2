// A scripted SMTP peer on 127.0.0.1 for the paths a real server will not take:
// refusals at any step, replies written one line at a time, silence. It records
// every byte each connection sends.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

class ScriptedSmtpPeer {
 public:
  // Replies by what the client sent: "GREETING", "EHLO", "AUTH", "USER",
  // "PASS", "MAIL", "RCPT", "DATA", "." and "QUIT". Each reply is a list of
  // writes, sent with a pause between them; an empty list sends nothing.
  using Script = std::map<std::string, std::vector<std::string>>;
  static Script AcceptAll();
  // A write that ends the connection instead.
  static constexpr const char* kHangUp = "<hang up>";

  explicit ScriptedSmtpPeer(Script script);
  ~ScriptedSmtpPeer();
  std::uint16_t port() const { return port_; }
  // Waits for the connections so far to end, then gives what each one sent.
  std::vector<std::string> Received();

 private:
  void Serve();
  void Talk(int fd);
  bool Reply(int fd, const std::string& key);  // false: hung up

  Script script_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> received_;
  std::thread thread_;
};

}  // namespace velmora::test
