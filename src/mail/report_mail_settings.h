// The account and addresses the report mail is sent with: build-time defaults,
// overridden key by key by a small settings file next to the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/secret_store.h"

namespace velmora {

struct ReportMailSettings {
  std::string server;
  std::uint16_t port = 2525;
  std::string user;
  std::string password;  // in clear only in memory
  std::string sender;
  std::string recipient;
};

inline constexpr std::string_view kReportMailFile = "VelmoraMail.ini";
inline constexpr std::string_view kReportMailGroup = "Mail";

ReportMailSettings DefaultReportMailSettings();

// Reads the file (a missing file leaves the defaults). A password stored in
// clear is used as it is and written back protected at once; a protected one
// that no longer decrypts counts as empty.
ReportMailSettings LoadReportMailSettings(const std::filesystem::path& file, SecretStore& secrets);

}  // namespace velmora
