// The account and addresses the report mail is sent with.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct ReportMailSettings {
  std::string server;
  std::uint16_t port = 2525;
  std::string user;
  std::string password;  // in clear only in memory
  std::string sender;
  std::string recipient;
};

}  // namespace velmora
