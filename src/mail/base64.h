// Base64 of RFC 4648: standard alphabet, "=" padding, no line breaks.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::string Base64Encode(std::string_view bytes);

}  // namespace velmora
