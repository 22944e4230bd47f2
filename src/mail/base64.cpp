/*
 * Encodes bytes as standard Base64 with libsodium's original variant. The buffer is sized by the
 * library's length macro, which counts a terminating zero, and that zero is then dropped.
 */
#include "mail/base64.h"

#include <sodium.h>

namespace velmora {

std::string Base64Encode(std::string_view bytes) {
  constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    kVariant);
  out.resize(out.size() - 1);  // the encoder's terminating zero
  return out;
}

}  // namespace velmora
