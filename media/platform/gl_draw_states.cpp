// The GL device's draw states and their GL values.
#include "media/platform/gl_draw_states.h"

#include <iterator>

#include "media/platform/graphics_device.h"

namespace plat::gfx::gl {

namespace {

// Clamps a state value into one key byte: values up to 255 keep their value, and anything larger
// becomes 0xFF, so 300 and 0xFFFFFFFF give the same key byte.
uint8_t Byte(uint32_t v) { return v > 0xFE ? 0xFF : static_cast<uint8_t>(v); }

}  // namespace

void DrawStates::SetDefaults() {
  render[kRsZEnable] = 0;
  render[kRsShadeMode] = 2;  // Gouraud
  render[kRsZWriteEnable] = 1;
  render[kRsSrcBlend] = 2;   // one
  render[kRsDestBlend] = 1;  // zero
  render[kRsCullMode] = 3;   // counter-clockwise triangles are culled
  render[kRsZFunc] = 4;      // less or equal
  render[kRsAlphaFunc] = 8;  // always
  render[kRsTextureFactor] = 0xFFFFFFFFu;
  render[kRsLighting] = 1;
  render[kRsBlendOp] = 1;  // add
  // Only stage 0 starts enabled, modulating its texture by the current colour and taking its alpha
  // from the texture, so a fresh device keys one stage.
  for (uint32_t n = 0; n < std::size(stage); ++n) {
    uint32_t* st = stage[n];
    st[kTssColorOp] = n == 0 ? kTopModulate : kTopDisable;
    st[kTssColorArg1] = kTaTexture;
    st[kTssColorArg2] = kTaCurrent;
    st[kTssAlphaOp] = n == 0 ? kTopSelectArg1 : kTopDisable;
    st[kTssAlphaArg1] = kTaTexture;
    st[kTssAlphaArg2] = kTaCurrent;
    // Each stage reads, by default, the coordinate set with its own number.
    st[kTssTexCoordIndex] = n;
  }
  for (uint32_t* s : sampler) {
    s[kSampAddressU] = s[kSampAddressV] = 1;  // wrap
    s[kSampMagFilter] = s[kSampMinFilter] = kTexFilterPoint;
    s[kSampMipFilter] = kTexFilterNone;
  }
}

// Stages are walked from 0 and the walk stops at the first with a disabled colour op. With stages
// 0 and 2 enabled and stage 1 disabled, stageCount is 1 and stage 2 is never keyed.
ProgramKey DrawStates::Key(const VertexFormat& format, uint32_t textured) const {
  ProgramKey key{};
  int n = 0;
  for (; n < kMaxStages && stage[n][kTssColorOp] != kTopDisable; ++n) {
    const uint32_t* st = stage[n];
    StageKey& k = key.stages[n];
    k.colorOp = Byte(st[kTssColorOp]);
    k.colorArg1 = Byte(st[kTssColorArg1]);
    k.colorArg2 = Byte(st[kTssColorArg2]);
    k.alphaOp = Byte(st[kTssAlphaOp]);
    k.alphaArg1 = Byte(st[kTssAlphaArg1]);
    k.alphaArg2 = Byte(st[kTssAlphaArg2]);
    // Only the low 16 bits choose the set. A set the format lacks, such as index 2 with two sets,
    // becomes kNoCoordinates.
    const uint32_t set = st[kTssTexCoordIndex] & 0xFFFF;
    k.coordinates = set < static_cast<uint32_t>(format.texCoordSets) ? static_cast<uint8_t>(set) : kNoCoordinates;
    k.textured = (textured >> n & 1) != 0 ? 1 : 0;
  }
  key.stageCount = static_cast<uint8_t>(n);
  // With the alpha test off the key holds 8 (always) whatever function is set, so all such states
  // share one program.
  key.alphaFunc = render[kRsAlphaTestEnable] != 0 ? Byte(render[kRsAlphaFunc]) : 8;
  key.specular = render[kRsSpecularEnable] != 0 ? 1 : 0;
  key.texCoordSets = static_cast<uint8_t>(format.texCoordSets);
  return key;
}

TexParams SamplerParams(const uint32_t* s, bool mipmapped, bool es) {
  const bool minLinear = s[kSampMinFilter] >= kTexFilterLinear;
  GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
  // The mip filter counts only for a mipmapped texture; otherwise min keeps a filter without
  // mipmaps.
  if (mipmapped && s[kSampMipFilter] != kTexFilterNone) {
    const bool mipLinear = s[kSampMipFilter] >= kTexFilterLinear;
    min = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                    : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
  }
  // Address mode 1 wraps, 2 mirrors and 4 uses the border; every other value clamps to the edge.
  auto wrap = [es](uint32_t mode) -> GLint {
    switch (mode) {
      case 1:
        return GL_REPEAT;
      case 2:
        return GL_MIRRORED_REPEAT;
      case 4:
        return es ? GL_CLAMP_TO_EDGE : GL_CLAMP_TO_BORDER;
      default:
        return GL_CLAMP_TO_EDGE;
    }
  };
  return {min, s[kSampMagFilter] >= kTexFilterLinear ? GL_LINEAR : GL_NEAREST, wrap(s[kSampAddressU]),
          wrap(s[kSampAddressV])};
}

// Indexes a 12-entry table by the device's blend value. For example, 5 gives GL_SRC_ALPHA and 2
// gives GL_ONE; 0 and anything past 11 also give GL_ONE.
GLenum BlendFactor(uint32_t v) {
  static constexpr GLenum kFactors[] = {GL_ONE,       GL_ZERO,           GL_ONE,
                                        GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                        GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
  return v < std::size(kFactors) ? kFactors[v] : GL_ONE;
}

// 1 (add) and every value not listed give GL_FUNC_ADD.
GLenum BlendEquation(uint32_t v) {
  switch (v) {
    case 2:
      return GL_FUNC_SUBTRACT;
    case 3:
      return GL_FUNC_REVERSE_SUBTRACT;
    case 4:
      return GL_MIN;
    case 5:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// The device layer's comparison functions are GL's in the same order.
GLenum CompareFunction(uint32_t v) { return v >= 1 && v <= 8 ? GL_NEVER + (v - 1) : GL_LEQUAL; }

// For example, 10 triangles in a list read 30 vertices, while a strip or fan of 10 reads 12; a
// line strip of 4 reads 5.
uint32_t IndicesOf(uint32_t type, uint32_t primitives) {
  switch (type) {
    case kPrimPointList:
      return primitives;
    case kPrimLineList:
      return primitives * 2;
    case kPrimLineStrip:
      return primitives + 1;
    case kPrimTriangleList:
      return primitives * 3;
    default:  // strips and fans
      return primitives + 2;
  }
}

}  // namespace plat::gfx::gl
