// The device bodies of the image draws: a graph plain, stretched, rotated and on four
// corners, turned into pre-transformed vertices and appended to the vertex batch.
//
// Image vertices sit half a pixel up and left of the screen position: the device puts
// pixel centres on whole coordinates, so texel centres then land on pixel centres. The
// draws run flat-shaded, so the colour goes into the first vertex of each triangle only
// (vertices 0 and 3 of every six); the batch's buffers hold rhw and the specular colour
// from their fill. The clip test is made once per graph on integers; only a graph that
// crosses the clip edge has its vertices clamped, each moving its texture coordinates
// with it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "media/graphics/blend_state.h"
#include "media/graphics/device_draws.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/vertex_batch.h"

namespace gfx = plat::gfx;

namespace {

// The order of the six vertices of a quad: triangles 0-1-2 and 3-4-5 over the corners
// left-top, right-top, left-bottom, right-bottom.
constexpr int kQuadCorner[6] = {0, 1, 2, 3, 2, 1};

// The texture description the draw settings read; one copy, refilled before each draw.
DrawTextureInfo g_textureInfo;

const DrawTextureInfo* TextureInfoOf(const GraphOriginal& original) {
  g_textureInfo.HasAlphaChannel = original.Request.AlphaChannel;
  g_textureInfo.HasColorKey = original.Request.AlphaTest;
  return &g_textureInfo;
}

void* FirstTexture(const GraphRecord& graph) {
  return graph.DrawPieces.empty() ? nullptr : graph.DrawPieces.front().Piece->Texture;
}

void SelectPieceTexture(const GraphDrawPiece& entry) {
  if (entry.Piece->Texture != g_deviceStateCache.DrawTexture) SelectDrawTexture(entry.Piece->Texture);
}

float TextureWidth(const GraphDrawPiece& e) { return static_cast<float>(e.Piece->TextureWidth); }
float TextureHeight(const GraphDrawPiece& e) { return static_cast<float>(e.Piece->TextureHeight); }

// One quad's corners as the draw places them, before they are written.
struct QuadCorner {
  float x, y;    // on the screen
  float u, v;    // in the piece's texture
  float bu, bv;  // in the blend image
};

// The corners of an entry on an axis-aligned rectangle: the entry's own corners scaled
// by (sx, sy) from the origin.
void PlaceCorners(const GraphDrawPiece& e, float originX, float originY, float sx, float sy, QuadCorner out[4]) {
  const DrawState& d = g_drawState;
  for (int c = 0; c < 4; ++c) {
    const GraphDrawCorner& corner = e.Corners[c];
    out[c] = QuadCorner{originX + corner.X * sx,       originY + corner.Y * sy, corner.U, corner.V,
                        corner.X * d.BlendImageInvWidth, corner.Y * d.BlendImageInvHeight};
  }
}

// Clamps the four corners into the rectangle, moving each texture coordinate by the
// clamped distance over the texels per pixel; the blend image's coordinates move by the
// distance over the stretch factor, so that the blend image stays on the graph's own
// pixels.
void ClampCorners(QuadCorner q[4], float left, float top, float right, float bottom, float texelsX, float texelsY,
                  float stretchX, float stretchY) {
  const DrawState& d = g_drawState;
  for (int c = 0; c < 4; ++c) {
    QuadCorner& v = q[c];
    if (v.x < left) {
      v.u += (left - v.x) / texelsX;
      v.bu += (left - v.x) * d.BlendImageInvWidth / stretchX;
      v.x = left;
    } else if (v.x > right) {
      v.u -= (v.x - right) / texelsX;
      v.bu -= (v.x - right) * d.BlendImageInvWidth / stretchX;
      v.x = right;
    }
    if (v.y < top) {
      v.v += (top - v.y) / texelsY;
      v.bv += (top - v.y) * d.BlendImageInvHeight / stretchY;
      v.y = top;
    } else if (v.y > bottom) {
      v.v -= (v.y - bottom) / texelsY;
      v.bv -= (v.y - bottom) * d.BlendImageInvHeight / stretchY;
      v.y = bottom;
    }
  }
}

// Appends one quad as six vertices of the batch's kind; the colour in vertices 0 and 3.
void AppendQuad(const QuadCorner q[4], uint32_t diffuse) {
  void* at = AppendBatchVertices(gfx::kPrimTriangleList, 6);
  if (at == nullptr) return;
  if (g_vertexBatch.Kind == kBlendTexturedVertexKind) {
    auto* v = static_cast<BlendTexturedVertex*>(at);
    for (int i = 0; i < 6; ++i) {
      const QuadCorner& c = q[kQuadCorner[i]];
      v[i].X = c.x;
      v[i].Y = c.y;
      v[i].Z = kDeviceDrawDepth;
      v[i].U0 = c.bu;
      v[i].V0 = c.bv;
      v[i].U1 = c.u;
      v[i].V1 = c.v;
    }
    v[0].Diffuse = v[3].Diffuse = diffuse;
    return;
  }
  auto* v = static_cast<TexturedVertex*>(at);
  for (int i = 0; i < 6; ++i) {
    const QuadCorner& c = q[kQuadCorner[i]];
    v[i].X = c.x;
    v[i].Y = c.y;
    v[i].Z = kDeviceDrawDepth;
    v[i].U = c.u;
    v[i].V = c.v;
  }
  v[0].Diffuse = v[3].Diffuse = diffuse;
}

// The quad of an entry: the texture coordinates of the left and right, top and bottom
// edges, as an axis-aligned draw uses them.
void UseEdgeCoordinates(const GraphDrawPiece& e, QuadCorner q[4]) {
  const GraphDrawCorner* c = e.Corners;
  q[0].u = q[2].u = c[0].U;
  q[1].u = q[3].u = c[1].U;
  q[0].v = q[1].v = c[0].V;
  q[2].v = q[3].v = c[2].V;
}

// Whether the device already holds every state that ApplyDrawSettings would assert for
// an image draw with only the transparency bits in its flags: then the step would send
// nothing and only note the draw as the last one. A draw repeated with the same texture
// and settings, the common case within a frame, thereby costs a few comparisons. Any
// difference, or the force flag, leaves the work to ApplyDrawSettings itself; the
// comparisons follow its steps one by one.
bool DrawSettingsHeld(const DrawTextureInfo& info, void* texture, int flags) {
  const DeviceStateCache& c = g_deviceStateCache;
  const DrawState& d = g_drawState;
  // The transparency kind, worked out as the blend step does.
  int hasAlpha = 0, hasKey = 0;
  if ((flags & kDrawTransparent) && (info.HasAlphaChannel || info.HasColorKey)) {
    if ((d.BlendMode == 0 || d.BlendMode == 8) && ((flags & kDrawKeyByAlphaTest) || d.FilterMode != 1)) {
      hasAlpha = info.HasAlphaChannel;
      hasKey = info.HasColorKey;
    } else {
      hasAlpha = 1;
    }
  }
  const DrawZSettings& z = d.Z2D;
  // Every difference as a set bit, gathered without a branch for each.
  uint32_t differs = static_cast<uint32_t>(c.Force | c.BlendDirty | c.TextureChanged);
  differs |= static_cast<uint32_t>(texture == nullptr) | static_cast<uint32_t>(c.DrawTexture != texture);
  // 1, 2, 3, 5, 7: no shaders, lighting, specular or fog; flat shading.
  differs |= static_cast<uint32_t>(c.BoundVertexShader != nullptr) |
             static_cast<uint32_t>(c.BoundVertexDeclaration != nullptr) |
             static_cast<uint32_t>(c.BoundPixelShader != nullptr);
  differs |= static_cast<uint32_t>(c.Lighting | c.SpecularEnable | c.FogEnable | (c.ShadeMode ^ 1));
  // 4.
  if (z.Enable) {
    differs |= static_cast<uint32_t>((c.ZEnable ^ (z.Enable == 1 ? 1 : 0)) | (c.ZWriteEnable ^ z.WriteEnable) |
                                     (c.ZFunc ^ z.Function) | (c.DepthBias ^ z.DepthBias));
  } else {
    differs |= static_cast<uint32_t>(c.ZEnable);
  }
  // 6.
  differs |= static_cast<uint32_t>((c.ColorModulation ^ (d.BrightColor != 0xFFFFFFu ? 1 : 0)) |
                                   (c.AlphaModulation ^ (d.BlendMode != 0 ? 1 : 0)) | (c.BlendMode ^ d.BlendMode) |
                                   (c.HasAlpha ^ hasAlpha) | (c.HasColorKey ^ hasKey));
  // 8, 9.
  differs |= static_cast<uint32_t>((d.FilterMode ^ c.LastFilterMode) | (d.MaxAnisotropy ^ c.LastMaxAnisotropy) |
                                   (c.CullMode ^ d.CullMode));
  for (int s = 0; s < 4; ++s) differs |= static_cast<uint32_t>((c.Samplers[s].AddressU ^ 3) | (c.Samplers[s].AddressV ^ 3));
  return differs == 0;
}

// One textured vertex in two stores: position, depth and rhw (as the buffer's fill has
// it), then the texture coordinates; the colour is left to the caller.
static_assert(offsetof(TexturedVertex, X) == 0 && offsetof(TexturedVertex, Rhw) == 12 &&
              offsetof(TexturedVertex, U) == 20 && offsetof(TexturedVertex, V) == 24);
inline void PutTextured(TexturedVertex& v, float x, float y, float u, float t) {
  const float position[4] = {x, y, kDeviceDrawDepth, 1.0f};
  const float coordinates[2] = {u, t};
  auto* bytes = reinterpret_cast<unsigned char*>(&v);
  std::memcpy(bytes, position, sizeof position);
  std::memcpy(bytes + offsetof(TexturedVertex, U), coordinates, sizeof coordinates);
}

// Room for six textured vertices of a triangle list. While nothing waits to be applied
// and the pending vertices are a triangle list with room to spare, the batch just moves
// on; anything else goes through the batch's own append, which draws what is pending
// first where it must.
void* AppendSixTextured() {
  VertexBatch& b = g_vertexBatch;
  const DeviceStateCache& c = g_deviceStateCache;
  constexpr int kCapacity = kVertexKinds[kTexturedVertexKind].Capacity;
  if (c.BlendDirty || c.TextureChanged || b.Kind != kTexturedVertexKind || b.Buffers[b.Kind] == nullptr ||
      (b.Count != 0 && (b.Primitive != gfx::kPrimTriangleList || b.Count + 6 >= kCapacity))) {
    return AppendBatchVertices(gfx::kPrimTriangleList, 6);
  }
  b.Primitive = gfx::kPrimTriangleList;
  void* at = b.Write;
  b.Write += 6 * sizeof(TexturedVertex);
  b.Count += 6;
  return at;
}

// The steps every image draw opens with: the scene and the draw settings of the graph's
// texture.
// The plain draw last appended, and what its draw settings were made from. Every device
// state change goes through the state cache, whose setters draw the pending vertices
// before they change anything (the lighting switch excepted, compared here); so while
// the batch still ends where that draw left it, the device holds what it held then, and
// a draw of the same texture and flags under the same draw state finds its settings in
// place. Any other image draw or shape forgets it.
struct HeldDraw {
  bool valid;
  const uint8_t* write;
  int32_t count;
  void* texture;
  int32_t flags;
  uint8_t hasAlphaChannel, hasColorKey;
  int32_t blendMode;
  uint32_t bright;
  int32_t filterMode, maxAnisotropy, cullMode;
  DrawZSettings z;
};
HeldDraw g_heldDraw;

inline bool SameAsHeld(const GraphOriginal& original, void* texture, int flags) {
  const HeldDraw& h = g_heldDraw;
  const DrawState& d = g_drawState;
  const VertexBatch& b = g_vertexBatch;
  return h.valid && b.Write == h.write && b.Count == h.count && texture == h.texture && flags == h.flags &&
         original.Request.AlphaChannel == h.hasAlphaChannel && original.Request.AlphaTest == h.hasColorKey &&
         d.BlendMode == h.blendMode && d.BrightColor == h.bright && d.FilterMode == h.filterMode &&
         d.MaxAnisotropy == h.maxAnisotropy && d.CullMode == h.cullMode && d.Z2D.Enable == h.z.Enable &&
         d.Z2D.WriteEnable == h.z.WriteEnable && d.Z2D.Function == h.z.Function && d.Z2D.DepthBias == h.z.DepthBias &&
         g_deviceStateCache.Lighting == 0;
}

// Notes the plain draw just appended as the one whose settings the device holds.
void HoldDraw(const GraphOriginal& original, void* texture, int flags) {
  const DrawState& d = g_drawState;
  g_heldDraw = HeldDraw{true,
                        g_vertexBatch.Write,
                        g_vertexBatch.Count,
                        texture,
                        flags,
                        original.Request.AlphaChannel,
                        original.Request.AlphaTest,
                        d.BlendMode,
                        d.BrightColor,
                        d.FilterMode,
                        d.MaxAnisotropy,
                        d.CullMode,
                        d.Z2D};
}

// Answers true when the settings were found held from the last plain draw.
bool OpenImageDraw(const GraphRecord& graph, int flags) {
  if (!g_deviceObjects.InScene) BeginDeviceScene();
  void* texture = FirstTexture(graph);
  if (SameAsHeld(*graph.Original, texture, flags)) return true;
  g_heldDraw.valid = false;
  const DrawTextureInfo* info = TextureInfoOf(*graph.Original);
  if ((flags & ~(kDrawTransparent | kDrawKeyByAlphaTest)) == 0 && DrawSettingsHeld(*info, texture, flags)) {
    g_lastDrawSettings = LastDrawSettings{info, texture, flags};
    return false;
  }
  ApplyDrawSettings(info, texture, flags);
  return false;
}

// Where a graph lies against the clip rectangle (integer tests).
enum class ClipTest { kInside, kOutside, kCrossing };

ClipTest TestClip(int left, int top, int right, int bottom) {
  const QzRect& clip = g_drawState.ClipRect;
  if (right <= clip.left || bottom <= clip.top || left >= clip.right || top >= clip.bottom) return ClipTest::kOutside;
  if (left >= clip.left && top >= clip.top && right <= clip.right && bottom <= clip.bottom) return ClipTest::kInside;
  return ClipTest::kCrossing;
}

// An axis-aligned draw of every piece: the plain draw (scale 1, clamp edge the clip
// rectangle) and the stretched draw (clamp edge the clip rectangle moved by -0.5).
void DrawAxisAligned(const GraphRecord& graph, float originX, float originY, float sx, float sy, bool clipped,
                     float edgeShift) {
  const uint32_t diffuse = g_drawState.PackedDiffuse;
  const float* clip = g_drawState.ClipRectF;
  for (const GraphDrawPiece& e : graph.DrawPieces) {
    SelectPieceTexture(e);
    QuadCorner q[4];
    PlaceCorners(e, originX, originY, sx, sy, q);
    UseEdgeCoordinates(e, q);
    if (clipped) {
      ClampCorners(q, clip[0] + edgeShift, clip[1] + edgeShift, clip[2] + edgeShift, clip[3] + edgeShift,
                   TextureWidth(e) * sx, TextureHeight(e) * sy, sx, sy);
    }
    AppendQuad(q, diffuse);
  }
}

bool Textured() { return g_vertexBatch.Kind != kColorVertexKind; }

}  // namespace

int DeviceDrawGraph(GraphRecord* graph, int x, int y, float xf, float yf, int transFlag, int bitOneFlag) {
  // 1.
  if (g_deviceObjects.Device == nullptr) return -1;
  // 2. to 4.
  xf -= 0.5f;
  yf -= 0.5f;
  const int flags = (transFlag ? kDrawTransparent : 0) | (bitOneFlag ? kDrawKeyByAlphaTest : 0);
  const bool held = (g_deviceObjects.InScene && SameAsHeld(*graph->Original, FirstTexture(*graph), flags)) ||
                    OpenImageDraw(*graph, flags);
  // 6.
  const ClipTest test = TestClip(x, y, x + graph->Width, y + graph->Height);
  if (test == ClipTest::kOutside) return 0;
  // 7.
  if (!Textured()) return 0;
  // 8.
  if (test == ClipTest::kInside && g_vertexBatch.Kind == kTexturedVertexKind) {
    // Inside the clip rectangle without a blend image: each piece's six vertices written
    // straight from its corners. (Only the draw settings choose the kind, and a texture
    // change between two pieces keeps it.)
    const uint32_t diffuse = g_drawState.PackedDiffuse;
    for (const GraphDrawPiece& e : graph->DrawPieces) {
      SelectPieceTexture(e);
      auto* v = static_cast<TexturedVertex*>(AppendSixTextured());
      if (v == nullptr) return 0;
      const GraphDrawCorner* c = e.Corners;
      const float left = xf + c[0].X, right = xf + c[1].X;
      const float top = yf + c[0].Y, bottom = yf + c[2].Y;
      const float u0 = c[0].U, u1 = c[1].U, v0 = c[0].V, v1 = c[2].V;
      PutTextured(v[0], left, top, u0, v0);
      PutTextured(v[1], right, top, u1, v0);
      PutTextured(v[2], left, bottom, u0, v1);
      PutTextured(v[3], right, bottom, u1, v1);
      PutTextured(v[4], left, bottom, u0, v1);
      PutTextured(v[5], right, top, u1, v0);
      v[0].Diffuse = v[3].Diffuse = diffuse;
    }
    if (held) {
      g_heldDraw.write = g_vertexBatch.Write;
      g_heldDraw.count = g_vertexBatch.Count;
    } else if (graph->DrawPieces.size() == 1) {
      HoldDraw(*graph->Original, FirstTexture(*graph), flags);
    }
    return 0;
  }
  DrawAxisAligned(*graph, xf, yf, 1.0f, 1.0f, test == ClipTest::kCrossing, 0.0f);
  return 0;
}

int DeviceDrawGraphStretched(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                             GraphRecord* graph, int transFlag, int bitOneFlag) {
  if (g_deviceObjects.Device == nullptr) return -1;
  if (x1 == x2 || y1 == y2) return -1;
  const bool keyByAlphaTest = bitOneFlag && g_drawState.FilterMode != 1;
  OpenImageDraw(*graph, (transFlag ? kDrawTransparent : 0) | (keyByAlphaTest ? kDrawKeyByAlphaTest : 0));
  const ClipTest test = TestClip(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  if (test == ClipTest::kOutside) return 0;
  if (!Textured()) return 0;
  const float sx = (x2f - x1f) / static_cast<float>(graph->Width);
  const float sy = (y2f - y1f) / static_cast<float>(graph->Height);
  DrawAxisAligned(*graph, x1f - 0.5f, y1f - 0.5f, sx, sy, test == ClipTest::kCrossing, -0.5f);
  return 0;
}

// --- rotated ---

namespace {

constexpr double kNearRightAngle = 0.06981317;  // 4 degrees
constexpr double kPi = 3.14159265358979323846;

// Within 4 degrees of a multiple of a right angle from 0 to a full turn, or beyond the
// turn by more than that on either side.
bool NearRightAngle(double angle) {
  if (angle < -kNearRightAngle || angle > 2.0 * kPi + kNearRightAngle) return true;
  for (int quarter = 0; quarter <= 4; ++quarter) {
    if (std::fabs(angle - quarter * (kPi / 2.0)) <= kNearRightAngle) return true;
  }
  return false;
}

// The settled part of the one-piece nudge: the whole quad moves half a pixel on an axis
// whose edge from vertex 0 stands (all but) straight. An odd side also counts an edge
// exactly straight.
void NudgeOnePiece(TexturedVertex v[6], bool oddWidth, bool oddHeight) {
  auto close = [](float a, float b, bool odd) {
    const float d = std::fabs(a - b);
    return d < 0.01f && (odd || d != 0.0f);
  };
  if (close(v[0].X, v[2].X, oddWidth) || close(v[0].X, v[1].X, oddWidth)) {
    for (int i = 0; i < 6; ++i) v[i].X -= 0.5f;
  }
  if (close(v[0].Y, v[1].Y, oddHeight) || close(v[0].Y, v[2].Y, oddHeight)) {
    for (int i = 0; i < 6; ++i) v[i].Y -= 0.5f;
  }
}

}  // namespace

int DeviceDrawGraphRotated(GraphRecord* graph, float x, float y, double scale, double angle, int flags,
                           int turnFlag) {
  // 1.
  if (g_deviceObjects.Device == nullptr || scale == 0.0) return -1;
  OpenImageDraw(*graph, flags);
  if (!Textured()) return 0;
  // 2.
  float sine = 0.0f, cosine = 1.0f;
  if (angle != 0.0) {
    sine = static_cast<float>(std::sin(angle));
    cosine = static_cast<float>(std::cos(angle));
  }
  // 3. The pivot and half extents by the centre's wholeness, the scale and the parity.
  const int w = graph->Width, h = graph->Height;
  const bool whole = std::fabs(x - std::trunc(x)) < 0.00001f && std::fabs(y - std::trunc(y)) < 0.00001f;
  const bool oddW = (w & 1) != 0, oddH = (h & 1) != 0;
  float hw = static_cast<float>(w) * 0.5f, hh = static_cast<float>(h) * 0.5f;
  float px = x, py = y;
  bool onePieceRow = false;
  if (whole && scale == 1.0) {
    if (!oddW && !oddH) {
      hw = static_cast<float>(w / 2);
      hh = static_cast<float>(h / 2);
      px -= 0.5f;
      py -= 0.5f;
    } else if (oddW && oddH) {
      onePieceRow = true;
    } else if (oddW) {
      hh -= 0.5f;
    } else {
      hw -= 0.5f;
    }
  } else if (whole) {
    px -= 0.5f;
    py -= 0.5f;
    onePieceRow = true;
  }
  // 4.
  const float t = turnFlag == 1 ? -1.0f : 1.0f;
  const float s = static_cast<float>(scale);
  const DrawState& d = g_drawState;
  const uint32_t diffuse = d.PackedDiffuse;
  // 5.
  const bool nudge = whole && angle != 0.0 && (oddW || oddH) && NearRightAngle(angle);
  const bool onePiece = graph->DrawPieces.size() == 1 && onePieceRow;
  for (const GraphDrawPiece& e : graph->DrawPieces) {
    SelectPieceTexture(e);
    QuadCorner q[4];
    for (int c = 0; c < 4; ++c) {
      const GraphDrawCorner& corner = e.Corners[c];
      const float ox = (corner.X - hw) * s * t, oy = (corner.Y - hh) * s;
      q[c] = QuadCorner{px + cosine * ox - sine * oy,         py + sine * ox + cosine * oy, corner.U, corner.V,
                        corner.X * d.BlendImageInvWidth, corner.Y * d.BlendImageInvHeight};
    }
    UseEdgeCoordinates(e, q);
    AppendQuad(q, diffuse);
    // 6. The one-piece form: the same quad, nudged in the textured kind near a right angle.
    if (onePiece && nudge && g_vertexBatch.Kind == kTexturedVertexKind) {
      auto* v = reinterpret_cast<TexturedVertex*>(g_vertexBatch.Write) - 6;
      NudgeOnePiece(v, oddW, oddH);
    }
  }
  return 0;
}

// --- four corners ---

namespace {

TexturedVertex g_grid[8 * 8];

struct Point2 {
  float x, y;
};

Point2 Lerp(Point2 a, Point2 b, float f) { return Point2{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

// The point at the fraction (fx, fy) of the quadrilateral p (left-top, right-top,
// left-bottom, right-bottom).
Point2 Bilinear(const Point2 p[4], float fx, float fy) {
  return Lerp(Lerp(p[0], p[1], fx), Lerp(p[2], p[3], fx), fy);
}

float Cross(Point2 a, Point2 b, Point2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The corners of an entry inside the graph's quadrilateral.
void PlaceEntry(const GraphRecord& graph, const GraphDrawPiece& e, const Point2 p[4], Point2 out[4]) {
  const float w = static_cast<float>(graph.Width), h = static_cast<float>(graph.Height);
  for (int c = 0; c < 4; ++c) out[c] = Bilinear(p, e.Corners[c].X / w, e.Corners[c].Y / h);
}

}  // namespace

void DeviceDrawGraphQuad(const float corners[8], const GraphDrawPiece& piece) {
  const Point2 p[4] = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]},
                       {corners[6], corners[7]}};
  // 1.
  if (piece.Piece->Texture != g_deviceStateCache.DrawTexture) {
    SelectDrawTexture(piece.Piece->Texture);
    ApplyBlendState(nullptr, 1, 0);
  }
  const uint32_t diffuse = g_drawState.PackedDiffuse;
  const GraphDrawCorner* c = piece.Corners;
  // 2.
  auto near = [](float a, float b) { return std::fabs(a - b) < 1.0f; };
  const bool parallelogram = near(p[1].x - p[0].x, p[3].x - p[2].x) && near(p[1].y - p[0].y, p[3].y - p[2].y) &&
                             near(p[2].x - p[0].x, p[3].x - p[1].x) && near(p[2].y - p[0].y, p[3].y - p[1].y);
  if (parallelogram) {
    // 3.
    int order[6] = {0, 1, 2, 3, 2, 1};
    if (Cross(p[0], p[1], p[2]) <= 0.0f && Cross(p[3], p[2], p[1]) <= 0.0f) {
      std::swap(order[1], order[2]);
      std::swap(order[4], order[5]);
    }
    const float us[4] = {c[0].U, c[1].U, c[0].U, c[1].U};
    const float vs[4] = {c[0].V, c[0].V, c[2].V, c[2].V};
    auto* v = static_cast<TexturedVertex*>(AppendBatchVertices(gfx::kPrimTriangleList, 6));
    if (v == nullptr) return;
    for (int i = 0; i < 6; ++i) {
      v[i].X = p[order[i]].x;
      v[i].Y = p[order[i]].y;
      v[i].Z = kDeviceDrawDepth;
      v[i].U = us[order[i]];
      v[i].V = vs[order[i]];
    }
    v[0].Diffuse = v[3].Diffuse = diffuse;
    return;
  }
  // 4. An 8 x 8 grid bends the image over the quadrilateral.
  for (int r = 0; r < 8; ++r) {
    const float fy = static_cast<float>(r) / 7.0f;
    const Point2 from = Lerp(p[0], p[2], fy), to = Lerp(p[1], p[3], fy);
    for (int k = 0; k < 8; ++k) {
      const float fx = static_cast<float>(k) / 7.0f;
      const Point2 at = Lerp(from, to, fx);
      g_grid[r * 8 + k] = TexturedVertex{at.x,
                                         at.y,
                                         kDeviceDrawDepth,
                                         1.0f,
                                         diffuse,
                                         c[0].U + (c[3].U - c[0].U) * fx,
                                         c[0].V + (c[3].V - c[0].V) * fy};
    }
  }
  DrawVertexGrid(8, g_grid, 8);
}

int DeviceDrawGraphFourCorner(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                              GraphRecord* graph, int transFlag) {
  if (g_deviceObjects.Device == nullptr) return -1;
  // Like every image draw, it opens the scene and applies the draw settings first, so
  // that a blend or bright change since the last draw of its texture counts.
  OpenImageDraw(*graph, transFlag ? kDrawTransparent : 0);
  if (!Textured()) return 0;
  Point2 p[4] = {{x1 - 0.5f, y1 - 0.5f}, {x2 - 0.5f, y2 - 0.5f}, {x3 - 0.5f, y3 - 0.5f}, {x4 - 0.5f, y4 - 0.5f}};
  if (g_drawState.BlendImage != -1) {
    // The integer form: an axis-aligned rectangle is a stretched draw; any other shape is
    // drawn piece by piece with the blend image's coordinates.
    const int ix[4] = {static_cast<int>(x1), static_cast<int>(x2), static_cast<int>(x3), static_cast<int>(x4)};
    const int iy[4] = {static_cast<int>(y1), static_cast<int>(y2), static_cast<int>(y3), static_cast<int>(y4)};
    if (ix[0] == ix[2] && ix[1] == ix[3] && iy[0] == iy[1] && iy[2] == iy[3]) {
      if (ix[0] == ix[1] || iy[0] == iy[2]) return 0;
      return DeviceDrawGraphStretched(ix[0], iy[0], ix[3], iy[3], static_cast<float>(ix[0]),
                                      static_cast<float>(iy[0]), static_cast<float>(ix[3]), static_cast<float>(iy[3]),
                                      graph, transFlag, 1);
    }
    for (int c = 0; c < 4; ++c) p[c] = Point2{ix[c] - 0.5f, iy[c] - 0.5f};
    const DrawState& d = g_drawState;
    for (const GraphDrawPiece& e : graph->DrawPieces) {
      SelectPieceTexture(e);
      Point2 placed[4];
      PlaceEntry(*graph, e, p, placed);
      QuadCorner q[4];
      for (int c = 0; c < 4; ++c) {
        q[c] = QuadCorner{placed[c].x, placed[c].y, 0.0f, 0.0f, e.Corners[c].X * d.BlendImageInvWidth,
                          e.Corners[c].Y * d.BlendImageInvHeight};
      }
      UseEdgeCoordinates(e, q);
      AppendQuad(q, d.PackedDiffuse);
    }
    return 0;
  }
  if (graph->DrawPieces.size() == 1) {
    const float corners[8] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
    DeviceDrawGraphQuad(corners, graph->DrawPieces.front());
    return 0;
  }
  for (const GraphDrawPiece& e : graph->DrawPieces) {
    Point2 placed[4];
    PlaceEntry(*graph, e, p, placed);
    const float corners[8] = {placed[0].x, placed[0].y, placed[1].x, placed[1].y,
                              placed[2].x, placed[2].y, placed[3].x, placed[3].y};
    DeviceDrawGraphQuad(corners, e);
  }
  return 0;
}

void ForgetHeldDraw() { g_heldDraw.valid = false; }
