// One telnet connection: option negotiation, login, and the shell dialogue.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "appliance.h"
#include "shell.h"
#include "telnet_codec.h"

namespace velmora::sim {

// What a connection needs from the server that owns it.
class ConnectionHost {
 public:
  virtual ~ConnectionHost() = default;
  virtual Faults CurrentFaults() const = 0;
  virtual const std::string& Password() const = 0;
  virtual void OnLogin() = 0;
  virtual void OnPowerDown() = 0;  // reboot, shutdown or standby was typed
};

class Connection : public Terminal {
 public:
  // Takes ownership of fd. stopFd becomes readable when the server stops.
  Connection(int fd, int stopFd, Appliance& appliance, ConnectionHost& host);
  ~Connection() override;

  void Run();              // the connection's thread
  void Shutdown();         // from the server: ends the dialogue (the fd stays open until destruction)
  bool Done() const { return done_; }

  // Terminal
  void Write(std::string_view text) override { pending_ += text; }
  void Flush() override;
  bool WaitInterrupt(int ms) override;
  void PowerDown() override { poweredDown_ = true; }
  void Logout() override { loggedOut_ = true; }

 private:
  bool Negotiate();
  bool Login();
  void ShellDialogue();
  void Idle();  // reads and discards until the connection ends

  // Waits up to timeoutMs (-1: no limit) for input and decodes it. False when
  // the connection or the server has ended.
  bool Pump(int timeoutMs);
  // The next typed line. False when the connection has ended. *interrupted
  // is set when Ctrl-C came before the line end.
  bool ReadLine(std::string* line, bool* interrupted);
  bool Wait(int ms);  // pause that ends early when the server stops; false then
  bool AwaitAnswers();

  void SendRaw(std::string_view bytes);
  void SendText(std::string_view text);               // before the shell: no faults
  void SendShell(std::string_view text, const Faults& faults);
  void OnOption(std::uint8_t command, std::uint8_t option);

  int fd_;
  int stopFd_;
  Appliance& appliance_;
  ConnectionHost& host_;
  telnet::Decoder decoder_;
  std::string typed_;
  std::set<std::pair<std::uint8_t, std::uint8_t>> awaiting_;  // (our command, option) still unanswered
  std::set<std::pair<std::uint8_t, std::uint8_t>> refused_;   // client requests already refused
  std::string pending_;
  Faults lineFaults_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> done_{false};
  bool poweredDown_ = false;
  bool loggedOut_ = false;
  bool modern_ = false;
  bool overlong_ = false;  // dropping the rest of a line longer than the limit
};

}  // namespace velmora::sim
