// TCP client connections (POSIX sockets, poll-driven waits).
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace velmora {

struct ReceiveResult {
  enum class Status { Data, NoData, Closed };
  Status status = Status::NoData;
  std::string bytes;  // Data only
};

class TcpConnection {
 public:
  virtual ~TcpConnection() = default;
  // Sends all bytes; false when the connection is gone.
  virtual bool Send(std::string_view bytes) = 0;
  // Waits up to timeoutMs (0: just look) for data, then receives at most
  // maxBytes. Closed: the peer ended the stream or the socket failed. A stop
  // request ends the wait early with NoData.
  virtual ReceiveResult Receive(size_t maxBytes, int timeoutMs, std::stop_token stop = {}) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
};

class TcpConnector {
 public:
  virtual ~TcpConnector() = default;
  // Resolves host (IPv4) and connects within timeoutMs; nullptr on failure.
  virtual std::unique_ptr<TcpConnection> Connect(const std::string& host, std::uint16_t port, int timeoutMs) = 0;
};

// The POSIX implementation with TCP keep-alive, so a dead peer is noticed.
std::unique_ptr<TcpConnector> MakePosixTcpConnector();

}  // namespace velmora
