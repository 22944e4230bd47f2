// The files that travel inside the program image, as one table: name, bytes
// and how each leaves the program.
#pragma once

#include <span>
#include <string_view>

namespace velmora {

enum class PayloadRoute {
  StageAndCopy,  // staged in the program directory, copied to the share
  StageAndMove,  // staged in the program directory, moved to the share
  WrittenOnDemand,  // written next to the program when missing (the manual)
  DecodedInMemory,  // a picture for an image slot
};

struct Payload {
  std::string_view name;  // file name when staged and on the share
  PayloadRoute route;
  int imageId;            // image slot of a picture, else 0
  std::string_view bytes;  // in place in the program image, never copied
};

std::span<const Payload> PayloadCatalogue();
// nullptr when no payload has that name or image slot.
const Payload* FindPayload(std::string_view name);
const Payload* FindImagePayload(int imageId);

}  // namespace velmora
