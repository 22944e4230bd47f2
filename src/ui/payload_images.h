// The pictures embedded in the program, decoded into the toolkit's image slots.
#pragma once

namespace velmora {

class Toolkit;

// Decodes the picture for imageId (29, 28 or 50) into that slot; false when
// there is none or it does not decode.
bool LoadPayloadImage(Toolkit& ui, int imageId);

}  // namespace velmora
