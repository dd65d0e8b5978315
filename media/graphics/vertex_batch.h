// The vertex batch of the device path: every 2-D device draw appends a few pre-transformed
// vertices to one pending list, which reaches the device in a single draw call only when
// it must: when the next draw needs another primitive type or would overflow the buffer,
// or before anything changes how the pending vertices would look (a state, a texture, a
// transform, the target, a lock, the present).
//
// The batch holds vertices of one kind at a time, each kind in a static buffer of its own;
// no draw allocates. Their z and rhw (and the specular colour of the two-texture kind) are
// filled once when the device draw state is set up, so an appender writes only position,
// texture coordinates and the colour of the first vertex of each flat-shaded triangle.
// Main thread only.
#pragma once

#include <cstdint>

struct ColorVertex {
  float X, Y, Z, Rhw;
  uint32_t Diffuse;  // ARGB
};
struct TexturedVertex {
  float X, Y, Z, Rhw;
  uint32_t Diffuse;
  float U, V;
};
// Coordinate set 0 addresses the blend image, set 1 the image.
struct BlendTexturedVertex {
  float X, Y, Z, Rhw;
  uint32_t Diffuse, Specular;
  float U0, V0, U1, V1;
};
static_assert(sizeof(ColorVertex) == 20, "a colour vertex is 20 bytes");
static_assert(sizeof(TexturedVertex) == 28, "a textured vertex is 28 bytes");
static_assert(sizeof(BlendTexturedVertex) == 40, "a blend-textured vertex is 40 bytes");

enum VertexKind : int32_t { kColorVertexKind = 0, kTexturedVertexKind = 1, kBlendTexturedVertexKind = 2 };

struct VertexKindInfo {
  uint32_t Fvf;
  uint32_t Stride;
  int32_t Capacity;  // vertices: each buffer stays within 64 KB
};
inline constexpr VertexKindInfo kVertexKinds[3] = {
    {0x44, 20, 3225},    // position with rhw, diffuse
    {0x144, 28, 2340},   // + one texture-coordinate set
    {0x2C4, 40, 1638},   // + specular, two texture-coordinate sets
};

struct VertexBatch {
  int32_t Kind;          // chosen by the blend state, never by an appender
  uint32_t Primitive;    // the device's primitive type of the pending vertices
  int32_t Count;         // vertices appended since the last flush
  uint8_t* Write;        // the next free slot of the current kind's buffer
  uint8_t* Buffers[3];   // by kind
  // The blend image's border stands at 255: the pending vertices would draw nothing, and
  // a flush discards them.
  int32_t DrawsNothing;
};

extern VertexBatch g_vertexBatch;

// How an appender meets a full buffer: most flush when the count plus their vertices
// reaches the capacity; the 24-vertex box outline and the triangle outline's line list
// only when it would exceed it.
enum class BatchAppendRule { kFlushOnReach, kFlushOnExceed };

// Points the batch at the three static buffers and fills every slot's z = 0, rhw = 1 (and
// specular = 0xFFFFFFFF in the two-texture kind); the batch is left empty.
void InitVertexBatchBuffers();
// Selects the kind whose buffer the next vertices go to; the batch must be empty (its
// write position moves to the start of that buffer without drawing).
void SelectVertexKind(int kind);
// Room for n vertices of a primitive type in the current kind's buffer: runs the blend
// state when its inputs changed, draws the pending vertices first when the type differs
// or the buffer would overflow, and returns where to write them (counted as appended).
// Null without a device or for more vertices than a buffer holds.
void* AppendBatchVertices(uint32_t primitive, int count, BatchAppendRule rule = BatchAppendRule::kFlushOnReach);
// Draws a grid of textured vertices (row by row, `columns` per row) as indexed triangle
// strips, outside the batch: 0 (also without a device), -1 for fewer than two columns or
// rows, more than 499 columns or more than 65,536 vertices.
int DrawVertexGrid(int columns, const TexturedVertex* vertices, int rows);
