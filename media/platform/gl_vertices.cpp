// Vertices of the GL device's draws: layout of a vertex format, and the expansion of a
// draw into a streamed list.
#include "media/platform/gl_vertices.h"

#include <cstring>

#include "media/platform/graphics_device.h"

namespace plat::gfx::gl {

namespace {

// The position bits must equal kFvfXyzRhw exactly, so any other position kind is refused.
constexpr uint32_t kFvfPositionMask = 0x400E;
constexpr uint32_t kFvfPointSize = 0x020;
// The diffuse colour used when the format has none.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The floats of coordinate set n: the format's two size bits (0 two, 1 three, 2 four,
// 3 one).
int CoordinateFloats(uint32_t fvf, int n) {
  static constexpr int kFloats[4] = {2, 3, 4, 1};
  // Set n's two bits start at bit 16 + 2n: for set 1, bits 19..18 equal to 2 mean four floats.
  return kFloats[(fvf >> (16 + 2 * n)) & 3];
}

uint32_t Index(const VertexSource& s, uint32_t i) {
  // Without indices the draw's own vertex number is used.
  if (s.indices == nullptr) return i;
  if (s.indexBytes == 2) {
    uint16_t v;
    // memcpy reads the index whatever the alignment of the index memory.
    std::memcpy(&v, s.indices + 2 * static_cast<size_t>(i), 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, s.indices + 4 * static_cast<size_t>(i), 4);
  return v;
}

struct Writer {
  const VertexSource& source;
  const VertexFormat& format;
  float scaleX, scaleY;
  uint32_t stride;
  uint8_t* out;

  // Writes source vertex `v` with the colours of source vertex `colours`.
  void Put(uint32_t v, uint32_t colours) {
    // The position comes from vertex v and the colours from `colours`, which is the primitive's
    // first vertex under flat shading.
    const uint8_t* in = source.vertices + static_cast<size_t>(v) * source.stride;
    float p[4];
    std::memcpy(p, in, sizeof p);
    // rhw is 1/w; multiplying the clip position by w lets GL's division give back the computed
    // coordinates with perspective-correct interpolation, and rhw 0 uses w = 1.
    const float w = p[3] != 0.0f ? 1.0f / p[3] : 1.0f;
    constexpr double kNudge = 0.5 - 1.0 / 256.0;
    // With width 640, x = 0 gives 0.49609375 * 0.003125 - 1, about -0.99845, just inside the left
    // edge; z from 0..1 becomes -1..1.
    const float clip[4] = {static_cast<float>((p[0] + kNudge) * scaleX - 1.0) * w,
                           static_cast<float>((p[1] + kNudge) * scaleY - 1.0) * w, (p[2] * 2.0f - 1.0f) * w, w};
    std::memcpy(out, clip, sizeof clip);
    const uint8_t* c = source.vertices + static_cast<size_t>(colours) * source.stride;
    // Without those parts, diffuse streams as opaque white and specular as zero.
    uint32_t diffuse = kOpaqueWhite, specular = 0;
    if (format.diffuse >= 0) std::memcpy(&diffuse, c + format.diffuse, 4);
    if (format.specular >= 0) std::memcpy(&specular, c + format.specular, 4);
    std::memcpy(out + 16, &diffuse, 4);
    std::memcpy(out + 20, &specular, 4);
    for (int n = 0; n < format.texCoordSets; ++n) {
      float uv[2] = {0.0f, 0.0f};
      // A one-float set copies only u and keeps v at 0; sets of three or four floats give their
      // first two.
      std::memcpy(uv, in + format.texCoord[n], format.texCoordFloats[n] >= 2 ? 8 : 4);
      // Offsets 16, 20 and 24 + 8n make up exactly StreamStride bytes.
      std::memcpy(out + 24 + 8 * n, uv, 8);
    }
    out += stride;
  }
};

}  // namespace

// For XYZRHW | DIFFUSE | TEX1 with a two-float set, diffuse is at 16, set 0 at 20, and the size is
// 28.
bool DescribeVertexFormat(uint32_t fvf, VertexFormat& format) {
  format = VertexFormat{};
  if ((fvf & kFvfPositionMask) != kFvfXyzRhw) return false;
  uint32_t offset = 16;
  if ((fvf & kFvfPointSize) != 0) offset += 4;
  if ((fvf & kFvfDiffuse) != 0) {
    format.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if ((fvf & kFvfSpecular) != 0) {
    format.specular = static_cast<int>(offset);
    offset += 4;
  }
  // Bits 8 to 11 can hold up to 15 sets; more than eight are refused.
  format.texCoordSets = static_cast<int>((fvf >> 8) & 0xF);
  if (format.texCoordSets > 8) return false;
  for (int n = 0; n < format.texCoordSets; ++n) {
    format.texCoord[n] = static_cast<int>(offset);
    format.texCoordFloats[n] = CoordinateFloats(fvf, n);
    offset += 4 * static_cast<uint32_t>(format.texCoordFloats[n]);
  }
  format.size = offset;
  return true;
}

void StreamVertices(uint32_t type, uint32_t primitives, const VertexSource& source, const VertexFormat& format,
                    bool flat, uint32_t width, uint32_t height, std::vector<uint8_t>& stream, GLenum& mode,
                    uint32_t& count) {
  // A point list takes one vertex, a line list or strip two, and every other type three; any type
  // above kPrimTriangleStrip is drawn as a fan.
  const uint32_t perPrimitive = type == kPrimPointList ? 1 : type <= kPrimLineStrip ? 2 : 3;
  mode = perPrimitive == 1 ? GL_POINTS : perPrimitive == 2 ? GL_LINES : GL_TRIANGLES;
  // A triangle strip of 4 primitives streams 12 vertices.
  count = primitives * perPrimitive;
  const uint32_t stride = StreamStride(format.texCoordSets);
  stream.resize(static_cast<size_t>(count) * stride);
  Writer w{source, format, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), stride,
           stream.data()};
  // `first` names the vertex whose colours the primitive takes when shading is flat.
  auto put = [&](uint32_t first, uint32_t v) { w.Put(Index(source, v), Index(source, flat ? first : v)); };
  for (uint32_t i = 0; i < primitives; ++i) {
    switch (type) {
      case kPrimPointList:
        put(i, i);
        break;
      case kPrimLineList:
        put(2 * i, 2 * i);
        put(2 * i, 2 * i + 1);
        break;
      case kPrimLineStrip:
        put(i, i);
        // Segment i of a line strip joins vertices i and i + 1.
        put(i, i + 1);
        break;
      case kPrimTriangleList:
        put(3 * i, 3 * i);
        put(3 * i, 3 * i + 1);
        put(3 * i, 3 * i + 2);
        break;
      case kPrimTriangleStrip:
        // Odd triangles are wound the other way round; their first vertex stays first.
        put(i, i);
        // Strip triangle 1 streams vertices 1, 3, 2.
        put(i, (i & 1) != 0 ? i + 2 : i + 1);
        put(i, (i & 1) != 0 ? i + 1 : i + 2);
        break;
      default:  // fan: the triangle's first vertex is the one after the centre
        put(i + 1, i + 1);
        put(i + 1, i + 2);
        // Fan triangle 0 streams vertices 1, 2, 0.
        put(i + 1, 0);
        break;
    }
  }
}

}  // namespace plat::gfx::gl
