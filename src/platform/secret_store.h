// Protected storage of passwords: libsodium secretbox with a random per-user
// key file (mode 0600) in the XDG config folder. The stored value is a marker
// plus Base64, one printable line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class SecretStore {
 public:
  // keyFile: where the key lives (created on first Protect).
  explicit SecretStore(std::filesystem::path keyFile);
  static std::filesystem::path DefaultKeyFile();

  static bool IsProtected(std::string_view stored);
  // Empty optional when the key cannot be created or written.
  std::optional<std::string> Protect(std::string_view plain);
  // Empty optional when the key is missing or the value does not decrypt.
  std::optional<std::string> Unprotect(std::string_view stored);

 private:
  std::optional<std::string> LoadKey(bool create);
  std::filesystem::path keyFile_;
};

}  // namespace velmora
