/*
 * Finds the embedded picture for an image id, decodes it as PNG and moves it into that toolkit
 * slot, otherwise returns false.
 */
#include "ui/payload_images.h"

#include "platform/png_image.h"
#include "platform/toolkit.h"
#include "share/payloads.h"

namespace velmora {

bool LoadPayloadImage(Toolkit& ui, int imageId) {
  const Payload* payload = FindImagePayload(imageId);
  if (!payload) return false;
  auto image = DecodePng(payload->bytes);
  if (!image) return false;
  ui.SetImage(imageId, std::move(*image));
  return true;
}

}  // namespace velmora
