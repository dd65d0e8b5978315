// The states a GL device's draw reads (internal to the GL device): the render, sampler and
// texture-stage states as the device layer numbers them, kept until the next draw, and
// what each becomes in GL.
#pragma once

#include <cstdint>

#include "media/platform/gl_functions.h"
#include "media/platform/gl_stage_programs.h"
#include "media/platform/gl_vertices.h"

namespace plat::gfx::gl {

struct DrawStates {
  uint32_t render[256] = {};
  uint32_t sampler[8][14] = {};
  uint32_t stage[8][33] = {};

  // The states of a fresh device.
  void SetDefaults();
  // The program key of the states for a vertex format; bit n of `textured` is set when
  // stage n has a texture bound.
  ProgramKey Key(const VertexFormat& format, uint32_t textured) const;
};

// Sampling parameters of a GL texture. Copies sample by nearest texel, clamped.
struct TexParams {
  GLint min, mag, wrapS, wrapT;
  bool operator==(const TexParams&) const = default;
};
inline constexpr TexParams kCopyParams{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};

// A sampler's filters and addressing: point gives nearest, linear and anisotropic give
// linear; mipmaps are sampled only from a texture with its whole chain. Border
// addressing clamps to the edge on ES 2, which has no border.
TexParams SamplerParams(const uint32_t* sampler, bool mipmapped, bool es);

GLenum BlendFactor(uint32_t blend);
GLenum BlendEquation(uint32_t op);
// Comparison functions 1 (never) to 8 (always).
GLenum CompareFunction(uint32_t function);

// The indices or vertices a draw of `primitives` reads.
uint32_t IndicesOf(uint32_t type, uint32_t primitives);

}  // namespace plat::gfx::gl
