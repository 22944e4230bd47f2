/*
 * Gives named, read-only access to the files linked into the program image. Each payload's bytes
 * lie between a start and an end symbol. One function-local table pairs those bytes with a name, a
 * route and an image slot. The catalogue and both lookups read that same table, so a row added
 * there is seen by every caller.
 */
#include "share/payloads.h"

#include <array>

// Start and end marks of each payload, from payloads/CMakeLists.txt.
#define VELMORA_PAYLOAD_SYMBOLS(id)                   \
  extern "C" const char velmora_payload_##id##_start[]; \
  extern "C" const char velmora_payload_##id##_end[];
// Each use declares the start and end symbol of one payload; extern "C" keeps the names unmangled
// so they match the symbols as defined.
VELMORA_PAYLOAD_SYMBOLS(core_sh)
VELMORA_PAYLOAD_SYMBOLS(corekill_sh)
VELMORA_PAYLOAD_SYMBOLS(patch_sh)
VELMORA_PAYLOAD_SYMBOLS(rebuild_sh)
VELMORA_PAYLOAD_SYMBOLS(patch_tgz)
VELMORA_PAYLOAD_SYMBOLS(gzip)
VELMORA_PAYLOAD_SYMBOLS(rsync)
VELMORA_PAYLOAD_SYMBOLS(help_pdf)
VELMORA_PAYLOAD_SYMBOLS(image29)
VELMORA_PAYLOAD_SYMBOLS(image28)
VELMORA_PAYLOAD_SYMBOLS(image50)
#undef VELMORA_PAYLOAD_SYMBOLS

namespace velmora {
namespace {

// The length is the distance between the two symbols, so the view needs no terminator and may hold
// zero bytes.
#define VELMORA_BYTES(id) \
  std::string_view(velmora_payload_##id##_start, static_cast<size_t>(velmora_payload_##id##_end - velmora_payload_##id##_start))

using R = PayloadRoute;

const std::array<Payload, 11>& Table() {
  // Built once, on the first call; the returned reference, and every span and pointer taken from
  // it, stay valid for the rest of the run.
  static const std::array<Payload, 11> table = {{
      {"patch.sh", R::StageAndCopy, 0, VELMORA_BYTES(patch_sh)},
      {"patch.tgz", R::StageAndCopy, 0, VELMORA_BYTES(patch_tgz)},
      {"gzip", R::StageAndCopy, 0, VELMORA_BYTES(gzip)},
      {"rebuild.sh", R::StageAndMove, 0, VELMORA_BYTES(rebuild_sh)},
      {"rsync", R::StageAndMove, 0, VELMORA_BYTES(rsync)},
      {"core.sh", R::StageAndMove, 0, VELMORA_BYTES(core_sh)},
      {"corekill.sh", R::StageAndMove, 0, VELMORA_BYTES(corekill_sh)},
      {"Help.pdf", R::WrittenOnDemand, 0, VELMORA_BYTES(help_pdf)},
      {"image29.png", R::DecodedInMemory, 29, VELMORA_BYTES(image29)},
      {"image28.png", R::DecodedInMemory, 28, VELMORA_BYTES(image28)},
      {"image50.png", R::DecodedInMemory, 50, VELMORA_BYTES(image50)},
  }};
  return table;
}

#undef VELMORA_BYTES

}  // namespace

std::span<const Payload> PayloadCatalogue() { return Table(); }

const Payload* FindPayload(std::string_view name) {
  for (const auto& p : Table())
    if (p.name == name) return &p;
  return nullptr;
}

const Payload* FindImagePayload(int imageId) {
  // Rows that are not pictures carry slot 0, so asking for 0 gives nullptr rather than the first
  // such row; 50 gives image50.png.
  for (const auto& p : Table())
    if (imageId != 0 && p.imageId == imageId) return &p;
  return nullptr;
}

}  // namespace velmora
