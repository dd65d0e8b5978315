// Pre-transformed vertices as the GL device draws them (internal to the GL device).
//
// A draw's vertices, indexed or not, become one plain list of triangles, lines or points
// in a streaming layout: the position in clip space, the diffuse and specular colours as
// their bytes B, G, R, A, and the vertex format's coordinate sets. Strips and fans are
// undone into lists (odd strip triangles keep their winding), so that flat shading can
// give every vertex of a primitive the colours of its first one, as the device layer's
// flat shading reads them; GL has no first-vertex flat shading of its own on ES 2.
#pragma once

#include <cstdint>
#include <vector>

#include "media/platform/gl_functions.h"

namespace plat::gfx::gl {

// Where a vertex format keeps its parts, for pre-transformed vertices only.
struct VertexFormat {
  uint32_t size = 0;  // bytes the format needs per vertex
  int diffuse = -1, specular = -1;  // offsets, -1 when absent
  int texCoordSets = 0;
  int texCoord[8] = {};      // offsets
  int texCoordFloats[8] = {};  // 1 to 4
};

// The layout of a vertex format: false for a format without pre-transformed positions
// (x, y, z, 1/w) or with more than eight coordinate sets.
bool DescribeVertexFormat(uint32_t fvf, VertexFormat& format);

// Bytes per streamed vertex: 16 of position, 4 of diffuse, 4 of specular, 8 per set.
inline uint32_t StreamStride(int texCoordSets) { return 24 + 8 * static_cast<uint32_t>(texCoordSets); }

struct VertexSource {
  const uint8_t* vertices = nullptr;
  uint32_t stride = 0;
  const uint8_t* indices = nullptr;  // null: the vertices in order
  int indexBytes = 2;
};

// Fills `stream` with the primitives of a draw of `type` (the device's primitive types)
// on a target of width x height pixels, and answers the GL mode and vertex count. Each
// position x, y maps to x + 0.5 - 1/256, y + 0.5 - 1/256 in the target, rows counted
// from the top as the target stores them: a pixel's centre lies on whole coordinates, and
// a centre exactly on an edge falls on the side of the top-left rule on every driver.
void StreamVertices(uint32_t type, uint32_t primitiveCount, const VertexSource& source, const VertexFormat& format,
                    bool flat, uint32_t width, uint32_t height, std::vector<uint8_t>& stream, GLenum& mode,
                    uint32_t& count);

}  // namespace plat::gfx::gl
