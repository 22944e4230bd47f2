/*
 * Seals passwords with libsodium secretbox under a 32-byte key kept in a file. Protect loads or
 * creates the key, seals the text under a fresh random nonce and returns the marker plus Base64 of
 * nonce, tag and ciphertext. Unprotect checks the marker, decodes, loads the key without ever
 * creating it and opens the box; the loaded key copy is wiped after each use.
 */
#include "platform/secret_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace velmora {
namespace {

constexpr std::string_view kMarker = "VPW1:";

std::string ToBase64(const unsigned char* data, size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts a terminating zero byte, so the string is cut at its first zero to
  // drop it.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

}  // namespace

SecretStore::SecretStore(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {
  [[maybe_unused]] int r = sodium_init();
}

std::filesystem::path SecretStore::DefaultKeyFile() {
  std::filesystem::path base;
  // XDG_CONFIG_HOME wins when set and non-empty, else HOME/.config, else the temporary directory;
  // HOME=/home/u gives /home/u/.config/velmora/secret.key.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "velmora" / "secret.key";
}

bool SecretStore::IsProtected(std::string_view stored) { return stored.starts_with(kMarker); }

std::optional<std::string> SecretStore::LoadKey(bool create) {
  std::ifstream in(keyFile_, std::ios::binary);
  if (in) {
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (key.size() == crypto_secretbox_KEYBYTES) return key;
    return std::nullopt;  // a damaged key is never replaced silently
  }
  if (!create) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(keyFile_.parent_path(), ec);
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  // O_EXCL never overwrites a key file that appeared after the read above failed, and that call
  // then fails; mode 0600 keeps the key to its owner.
  int fd = ::open(keyFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  // The close result counts as well as the write, and a partial key file is removed so a later
  // call can create a whole one.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    std::filesystem::remove(keyFile_, ec);
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> SecretStore::Protect(std::string_view plain) {
  auto key = LoadKey(true);
  if (!key) return std::nullopt;
  // Layout is a 24-byte nonce, then the 16-byte tag and the ciphertext: a 5-byte password gives a
  // 45-byte box, 60 Base64 characters after the marker.
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, reinterpret_cast<const unsigned char*>(key->data()));
  sodium_memzero(key->data(), key->size());
  // nonce points at the start of box, so the whole box is encoded.
  return std::string(kMarker) + ToBase64(nonce, box.size());
}

std::optional<std::string> SecretStore::Unprotect(std::string_view stored) {
  if (!IsProtected(stored)) return std::nullopt;
  stored.remove_prefix(kMarker.size());
  std::string box(stored.size(), '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), stored.data(), stored.size(),
                        nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // Fewer bytes than nonce plus tag cannot be a box; exactly 40 opens to an empty password.
  if (len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  auto key = LoadKey(false);
  if (!key) return std::nullopt;
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
  std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int r = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                     len - crypto_secretbox_NONCEBYTES, nonce,
                                     reinterpret_cast<const unsigned char*>(key->data()));
  sodium_memzero(key->data(), key->size());
  if (r != 0) return std::nullopt;
  return plain;
}

}  // namespace velmora
