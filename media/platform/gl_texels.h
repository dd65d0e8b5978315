// The pixels of the GL device as the processor converts them. Every GL texture holds
// 8-bit R, G, B, A in that byte order, whatever the device format it stands for; a
// texture level keeps a shadow in its own device format, and the rectangle written there
// is converted on its way up. Render targets (A8R8G8B8 and X8R8G8B8) come back down the
// same way for locks and read-backs.
//
// Formats without alpha sample alpha 255; channels narrower than eight bits widen by
// repeating their top bits (31 becomes 255, 16 of 6 bits becomes 65), so a full channel
// is full and black stays black.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gfx {

// The formats a GL texture level can stand for: A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5,
// A1R5G5B5, A4R4G4B4.
bool IsGlTextureFormat(uint32_t format);
// The formats a GL render target can stand for: A8R8G8B8 and X8R8G8B8.
bool IsGlTargetFormat(uint32_t format);
// Bytes per pixel of a texture format (2 or 4), 0 for another.
int GlFormatBytes(uint32_t format);

// Converts width x height pixels of a texture format into R, G, B, A bytes.
void ConvertToRgba8(uint32_t format, const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* rgba,
                    ptrdiff_t rgbaPitch, int width, int height);
// Converts R, G, B, A bytes into a target format (A8R8G8B8 or X8R8G8B8: B, G, R, A).
void ConvertFromRgba8(uint32_t format, const uint8_t* rgba, ptrdiff_t rgbaPitch, uint8_t* dest, ptrdiff_t destPitch,
                      int width, int height);

}  // namespace plat::gfx
