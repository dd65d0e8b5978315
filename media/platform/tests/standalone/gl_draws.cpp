// The GL device's draws driven directly on a real SDL window: which pixels a primitive
// covers, flat shading, the texture stages, the alpha test, blending, samplers, viewport,
// scissor, culling and depth, and the draws it refuses, which are the recording device's.
// Headless under the offscreen driver and under Xvfb; QZ_GL_ES2=1 runs everything on an
// OpenGL ES 2.0 context.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/platform/gl_device.h"
#include "media/platform/recording_device.h"
#include "media/platform/tests/support/gl_device_fixture.h"

namespace {

using namespace plat::gfx;

// Layout matching kFvfColor, 20 bytes: a pre-transformed position (screen x, y, depth z and
// reciprocal w) followed by one packed 0xAARRGGBB diffuse colour; the draws pass
// sizeof(ColorVertex) as the stride.
struct ColorVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
};
// Layout matching kFvfTextured, 28 bytes: the ColorVertex fields followed by one pair of texture
// coordinates, read by stage 0 and, where a test sets it, by stage 1 through its coordinate index.
struct TexturedVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};
constexpr uint32_t kFvfColor = kFvfXyzRhw | kFvfDiffuse;
constexpr uint32_t kFvfTextured = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;
// Quad puts this in every vertex that does not open a triangle, so any of its channels on screen
// means a primitive took its colour from the wrong vertex.
constexpr uint32_t kLeftover = 0x12345678;  // what flat shading must never show
constexpr uint32_t kBlack = 0xFF000000;

// The six vertices of an image quad (left-top, right-top, left-bottom, right-bottom,
// left-bottom, right-top) with its colour in vertices 0 and 3 only.
std::vector<ColorVertex> Quad(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t second = 0) {
  // Zero means "same as colour", so a caller cannot ask for an all-zero second colour.
  second = second != 0 ? second : colour;
  // Triangles (0,1,2) and (3,4,5): vertex 0 opens the upper-left triangle and vertex 3 the
  // lower-right one, so under flat shading the first shows `colour` and the second `second`.
  return {{x1, y1, 0.2f, 1, colour},    {x2, y1, 0.2f, 1, kLeftover}, {x1, y2, 0.2f, 1, kLeftover},
          {x2, y2, 0.2f, 1, second},    {x1, y2, 0.2f, 1, kLeftover}, {x2, y1, 0.2f, 1, kLeftover}};
}

std::vector<TexturedVertex> TexturedQuad(float x1, float y1, float x2, float y2, float u1, float u2, uint32_t colour,
                                         float v1 = 0.0f, float v2 = 1.0f) {
  // Every vertex carries the same diffuse colour; u runs from u1 at the left edge to u2 at the
  // right, v from v1 at the top to v2 at the bottom, in the same vertex order as Quad.
  return {{x1, y1, 0.2f, 1, colour, u1, v1}, {x2, y1, 0.2f, 1, colour, u2, v1}, {x1, y2, 0.2f, 1, colour, u1, v2},
          {x2, y2, 0.2f, 1, colour, u2, v2}, {x1, y2, 0.2f, 1, colour, u1, v2}, {x2, y1, 0.2f, 1, colour, u2, v1}};
}

// Channel by channel within `tolerance`.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  // Checks the four bytes, blue up to alpha, separately; for example 0x81C04020 against 0x80C04020
  // differs by one in alpha only and passes with tolerance 1.
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

class GlDrawTest : public qztest::GlDeviceFixture {
 protected:
  // Runs before every test: an opened device, a back buffer filled with opaque black, and the
  // untextured stage setup, so each test starts from known pixels and states.
  void SetUp() override {
    GlDeviceFixture::SetUp();
    // Without an adapter nothing is opened and the rest of SetUp is skipped.
    if (adapter_ == nullptr) return;
    Open();
    ASSERT_EQ(device_->ColorFill(BackBuffer(), nullptr, kBlack), kOk);
    Untextured();
  }

  // Flat, uncull, unblended colour of the vertices.
  void Untextured() {
    // Stage 0 passes the vertex diffuse colour and alpha straight through; disabling stage 1 ends
    // the chain there, so no texture is sampled.
    Stage(0, kTopSelectArg1, kTaDiffuse, kTaDiffuse, kTopSelectArg1, kTaDiffuse, kTaDiffuse);
    Stage(1, kTopDisable, kTaTexture, kTaCurrent, kTopDisable, kTaTexture, kTaCurrent);
    device_->SetRenderState(kRsShadeMode, 1);
    device_->SetRenderState(kRsCullMode, 1);
    device_->SetRenderState(kRsAlphaBlendEnable, 0);
    // Also resets the vertex format, so a test that switched to textured vertices gets ColorVertex
    // back by calling this.
    device_->SetFVF(kFvfColor);
  }
  // Sets one stage's colour and alpha operations with their two arguments each, in the order the
  // stage-state calls take them.
  void Stage(uint32_t stage, uint32_t colorOp, uint32_t c1, uint32_t c2, uint32_t alphaOp, uint32_t a1, uint32_t a2) {
    device_->SetTextureStageState(stage, kTssColorOp, colorOp);
    device_->SetTextureStageState(stage, kTssColorArg1, c1);
    device_->SetTextureStageState(stage, kTssColorArg2, c2);
    device_->SetTextureStageState(stage, kTssAlphaOp, alphaOp);
    device_->SetTextureStageState(stage, kTssAlphaArg1, a1);
    device_->SetTextureStageState(stage, kTssAlphaArg2, a2);
  }
  // A managed texture of 0xAARRGGBB texels, rows of `width`.
  Texture* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels) {
    Texture* t = nullptr;
    // One mip level, no usage flags, 32-bit texels with alpha; `texels` must hold width × height
    // entries.
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, kFmtA8R8G8B8, kPoolManaged, &t), kOk);
    LockedRect l{};
    EXPECT_EQ(t->LockRect(0, &l, nullptr, 0), kOk);
    // Copies row by row because the locked pitch may be wider than width × 4 bytes.
    for (uint32_t y = 0; y < height; ++y) std::memcpy(static_cast<uint8_t*>(l.Bits) + y * l.Pitch, &texels[y * width], width * 4);
    t->UnlockRect(0);
    // Kept in textures_ along with the other textures the tests create.
    textures_.push_back(t);
    return t;
  }
  template <typename V>
  int32_t Draw(uint32_t type, uint32_t count, const std::vector<V>& vertices) {
    device_->BeginScene();
    const int32_t result = device_->DrawPrimitiveUP(type, count, vertices.data(), sizeof(V));
    device_->EndScene();
    return result;
  }
  // Row length 64 is the back buffer's width, so this indexes back-buffer read-backs only; tests
  // on the 16-pixel target index the read-back directly.
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y) * 64 + x]; }
  // The smallest rectangle holding every pixel of the colour, and how many there are.
  Rect Covered(const std::vector<uint32_t>& px, uint32_t colour, int& count) {
    // Starts inverted (left 64, right 0), so if no pixel matches, the rectangle stays inverted and
    // count stays zero.
    Rect r{64, 48, 0, 0};
    count = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (At(px, x, y) != colour) continue;
        ++count;
        // Right and bottom are exclusive: one pixel at (4, 4) gives {4, 4, 5, 5}.
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
      }
    }
    return r;
  }
};

// Pixel centres lie on whole coordinates: a box from 10 to 20 covers pixels 10..19, an
// image quad at 9.5..19.5 the same, and a line from 10 to 20 stops before pixel 20.
TEST_F(GlDrawTest, PrimitivesCoverThePixelsWhoseCentresTheyHold) {
  // `covered` is the exact rectangle expected, with exclusive right and bottom edges.
  struct Case {
    const char* what;
    uint32_t type, count;
    std::vector<ColorVertex> vertices;
    Rect covered;
  } cases[] = {
      {"box 10..20", kPrimTriangleList, 2, Quad(10, 10, 20, 20, 0xFFFF0000), {10, 10, 20, 20}},
      {"image quad 9.5..19.5", kPrimTriangleList, 2, Quad(9.5f, 9.5f, 19.5f, 19.5f, 0xFFFF0000), {10, 10, 20, 20}},
      {"box 0..1", kPrimTriangleList, 2, Quad(0, 0, 1, 1, 0xFFFF0000), {0, 0, 1, 1}},
      {"box 3.5..4.5", kPrimTriangleList, 2, Quad(3.5f, 3.5f, 4.5f, 4.5f, 0xFFFF0000), {4, 4, 5, 5}},
      {"box to the target's corner", kPrimTriangleList, 2, Quad(60, 44, 64, 48, 0xFFFF0000), {60, 44, 64, 48}},
      {"line 10..20", kPrimLineList, 1, {{10, 5, 0, 1, 0xFFFF0000}, {20, 5, 0, 1, 0xFFFF0000}}, {10, 5, 20, 6}},
      {"column 7..17", kPrimLineList, 1, {{30, 7, 0, 1, 0xFFFF0000}, {30, 17, 0, 1, 0xFFFF0000}}, {30, 7, 31, 17}},
      {"point", kPrimPointList, 1, {{33, 22, 0, 1, 0xFFFF0000}}, {33, 22, 34, 23}},
  };
  // Each case clears the back buffer first, so pixels from one case never count towards the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(device_->ColorFill(BackBuffer(), nullptr, kBlack), kOk);
    ASSERT_EQ(Draw(c.type, c.count, c.vertices), kOk);
    int count = 0;
    const Rect r = Covered(Pixels(BackBuffer()), 0xFFFF0000, count);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{c.covered.left, c.covered.top, c.covered.right, c.covered.bottom}));
    // Matching the area proves that the rectangle is filled solid, with no gaps or stray pixels of
    // the colour inside it.
    EXPECT_EQ(count, (c.covered.right - c.covered.left) * (c.covered.bottom - c.covered.top));
  }
}

// Flat shading colours each primitive by its first vertex (strips and fans included,
// through indices too), whatever the other vertices hold; Gouraud shading blends them.
TEST_F(GlDrawTest, FlatShadingTakesTheFirstVertexOfEachPrimitive) {
  // Opaque pure colours, so a flat-shaded pixel must equal one of them exactly.
  constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
  // As a strip, triangle (0,1,2) opens on red and triangle (1,2,3) on green; the shared edge runs
  // from (30,10) to (10,30), so probe (11,11) lies in the first and (28,28) in the second.
  const std::vector<ColorVertex> square = {
      {10, 10, 0, 1, kRed}, {30, 10, 0, 1, kGreen}, {10, 30, 0, 1, kBlue}, {30, 30, 0, 1, kBlue}};
  // As a fan around the blue vertex at (10,10): the expected colours are red for triangle (0,1,2)
  // and green for (0,2,3), the rim vertex that opens each triangle, not the shared blue centre.
  const std::vector<ColorVertex> fan = {
      {10, 10, 0, 1, kBlue}, {30, 10, 0, 1, kRed}, {30, 30, 0, 1, kGreen}, {10, 30, 0, 1, kBlue}};
  // A pixel to read after the draw and the colour it must hold.
  struct Probe {
    int x, y;
    uint32_t colour;  // 0: a blend of the vertices' colours
  };
  // A case with indices is drawn indexed; otherwise the vertices are drawn in array order.
  struct Case {
    const char* what;
    uint32_t type, count, shade;
    std::vector<ColorVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Probe> probes;
  } cases[] = {
      {"image quad", kPrimTriangleList, 2, 1, Quad(10, 10, 30, 30, kRed, kGreen), {}, {{11, 11, kRed}, {28, 28, kGreen}}},
      {"strip", kPrimTriangleStrip, 2, 1, square, {}, {{11, 11, kRed}, {28, 28, kGreen}}},
      {"indexed strip", kPrimTriangleStrip, 2, 1, {square[3], square[2], square[1], square[0]}, {3, 2, 1, 0},
       {{11, 11, kRed}, {28, 28, kGreen}}},
      {"fan", kPrimTriangleFan, 2, 1, fan, {}, {{28, 12, kRed}, {12, 28, kGreen}}},
      {"line strip", kPrimLineStrip, 2, 1, {{5, 40, 0, 1, kRed}, {15, 40, 0, 1, kGreen}, {25, 40, 0, 1, kBlue}}, {},
       {{5, 40, kRed}, {14, 40, kRed}, {15, 40, kGreen}, {24, 40, kGreen}}},
      {"Gouraud", kPrimTriangleList, 1, 2, {square[0], square[1], square[2]}, {}, {{15, 15, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(device_->ColorFill(BackBuffer(), nullptr, kBlack), kOk);
    // Shade mode is set per case, so the Gouraud case with value 2 can follow flat cases with
    // value 1.
    device_->SetRenderState(kRsShadeMode, c.shade);
    device_->BeginScene();
    if (c.indices.empty()) {
      ASSERT_EQ(device_->DrawPrimitiveUP(c.type, c.count, c.vertices.data(), sizeof(ColorVertex)), kOk);
    } else {
      // Minimum vertex index 0 and 4 vertices. The reversed vertex array with indices 3,2,1,0
      // gives back the square's original order, so flat shading must follow the indices, not the
      // array positions.
      ASSERT_EQ(device_->DrawIndexedPrimitiveUP(c.type, 0, 4, c.count, c.indices.data(), kFmtIndex16,
                                                c.vertices.data(), sizeof(ColorVertex)),
                kOk);
    }
    device_->EndScene();
    const std::vector<uint32_t> px = Pixels(BackBuffer());
    for (const Probe& p : c.probes) {
      const uint32_t got = At(px, p.x, p.y);
      if (p.colour != 0) {
        EXPECT_EQ(got, p.colour) << std::hex << "at " << std::dec << p.x << "," << p.y;
      } else {
        // A blend cannot equal any single vertex colour or the black background; the probe at
        // (15,15) sits inside the triangle, away from its corners.
        EXPECT_TRUE(got != kRed && got != kGreen && got != kBlue && got != kBlack) << std::hex << got;
      }
    }
    int leftovers = 0;
    // The read-back holds the leftover's colour channels with an alpha byte of 0xFF; a count of
    // zero shows no primitive used a non-opening vertex.
    Covered(px, 0xFF345678, leftovers);
    EXPECT_EQ(leftovers, 0);
  }
}

// Each operation and argument of the stages against its rule, on a target with alpha:
// texel T, diffuse D, texture factor F; the expected values are the rule's, in bytes.
TEST_F(GlDrawTest, TextureStagesComputeTheirOperations) {
  // Worked example for modulate: alpha 0x80·0x40/255 ≈ 0x20, red 0xC0·0x60/255 ≈ 0x48, green
  // 0x40·0x80/255 ≈ 0x20, blue 0x20·0x90/255 ≈ 0x12, giving 0x20482012.
  constexpr uint32_t kTexel = 0x80C04020, kDiffuse = 0x40608090, kFactor = 0xFF10F008;
  // A 16×16 target with an alpha channel, so the alpha that the stages compute can be read back
  // along with the colour.
  Surface* target = Target(16, 16, kFmtA8R8G8B8);
  ASSERT_EQ(device_->SetRenderTarget(0, target), kOk);
  // A uniform 2×2 texture: whatever the filter and coordinates, every sample is kTexel.
  Texture* texture = MakeTexture(2, 2, std::vector<uint32_t>(4, kTexel));
  ASSERT_EQ(device_->SetTexture(0, texture), kOk);
  device_->SetFVF(kFvfTextured);
  // F for the cases that use the texture factor.
  device_->SetRenderState(kRsTextureFactor, kFactor);
  const uint32_t tex = kTaTexture, dif = kTaDiffuse, tf = kTaTFactor, cur = kTaCurrent;
  // One stage's settings, in Stage's argument order.
  struct StageOps {
    uint32_t colorOp, c1, c2, alphaOp, a1, a2;
  };
  struct Case {
    const char* what;
    StageOps first;
    StageOps second;  // colour operation 0: one stage
    uint32_t expected;
  } cases[] = {
      {"select texture", {kTopSelectArg1, tex, dif, kTopSelectArg1, tex, dif}, {}, 0x80C04020},
      {"select diffuse", {kTopSelectArg2, tex, dif, kTopSelectArg2, tex, dif}, {}, 0x40608090},
      {"current at stage 0 is the diffuse", {kTopSelectArg1, cur, tex, kTopSelectArg1, cur, tex}, {}, 0x40608090},
      {"modulate", {kTopModulate, tex, dif, kTopModulate, tex, dif}, {}, 0x20482012},
      {"modulate 2x", {kTopModulate2x, tex, dif, kTopModulate2x, tex, dif}, {}, 0x40914024},
      {"modulate 4x, saturated", {kTopModulate4x, tex, dif, kTopModulate4x, tex, dif}, {}, 0x81FF8148},
      {"add, saturated", {kTopAdd, tex, dif, kTopAdd, tex, dif}, {}, 0xC0FFC0B0},
      {"subtract, saturated", {kTopSubtract, tex, dif, kTopSubtract, tex, dif}, {}, 0x40600000},
      {"blend by diffuse alpha", {kTopBlendDiffuseAlpha, tex, tf, kTopBlendDiffuseAlpha, tex, tf}, {}, 0xDF3CC40E},
      {"complement", {kTopSelectArg1, tex | kTaComplement, dif, kTopSelectArg1, tex | kTaComplement, dif}, {},
       0x7F3FBFDF},
      {"texture factor", {kTopSelectArg1, tf, dif, kTopSelectArg1, tf, dif}, {}, 0xFF10F008},
      {"blend by current alpha",
       {kTopSelectArg1, tex, dif, kTopSelectArg1, tex, dif},
       {kTopBlendCurrentAlpha, cur, tf, kTopSelectArg1, cur, tf},
       0x80689814},
      {"alpha disabled passes the current alpha",
       {kTopSelectArg1, tex, dif, kTopSelectArg1, tex, dif},
       {kTopSelectArg2, tex, dif, kTopDisable, tex, dif},
       0x80608090},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fill of zero clears the target to transparent black before each case.
    ASSERT_EQ(device_->ColorFill(target, nullptr, 0), kOk);
    Stage(0, c.first.colorOp, c.first.c1, c.first.c2, c.first.alphaOp, c.first.a1, c.first.a2);
    if (c.second.colorOp != 0) {
      Stage(1, c.second.colorOp, c.second.c1, c.second.c2, c.second.alphaOp, c.second.a1, c.second.a2);
      // Stage 1 reads the same single set of texture coordinates as stage 0.
      device_->SetTextureStageState(1, kTssTexCoordIndex, 0);
    }
    // Disables the stage after the last one in use; otherwise stage 1 would keep the operation
    // left by an earlier two-stage case.
    device_->SetTextureStageState(c.second.colorOp != 0 ? 2 : 1, kTssColorOp, kTopDisable);
    // Covers pixels 0..7 of the target; the sample at (4,4) is well inside, away from any edge.
    ASSERT_EQ(Draw(kPrimTriangleList, 2, TexturedQuad(0, 0, 8, 8, 0, 1, kDiffuse)), kOk);
    const uint32_t got = Pixels(target)[4 * 16 + 4];
    // Within one per channel. Blend by current alpha, for example: the current alpha 0x80 weights
    // T against F, so red is 0xC0·0.502 + 0x10·0.498 ≈ 0x68; the alpha selects the current 0x80,
    // giving 0x80689814.
    EXPECT_TRUE(Near(got, c.expected, 1)) << std::hex << got << " not " << c.expected;
  }
  // The specular colour is added after the stages when switched on.
  struct SpecularVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
  };
  const std::vector<SpecularVertex> tri = {{0, 0, 0, 1, 0x80402010, 0x00102030},
                                           {16, 0, 0, 1, 0x80402010, 0x00102030},
                                           {0, 16, 0, 1, 0x80402010, 0x00102030}};
  // Stage 0 passes the diffuse through untouched, so only the specular sum can change the pixel.
  Stage(0, kTopSelectArg1, dif, dif, kTopSelectArg1, dif, dif);
  device_->SetTextureStageState(1, kTssColorOp, kTopDisable);
  device_->SetFVF(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular);
  for (uint32_t on : {0u, 1u}) {
    device_->SetRenderState(kRsSpecularEnable, on);
    ASSERT_EQ(Draw(kPrimTriangleList, 1, tri), kOk);
    // Switched on: 0x80402010 + 0x00102030 = 0x80504040, with alpha unchanged; switched off, the
    // diffuse alone.
    EXPECT_EQ(Pixels(target)[2 * 16 + 2], on != 0 ? 0x80504040u : 0x80402010u);
  }
}

// The alpha test keeps a pixel by its alpha as a byte against the reference: texels of
// alpha 15, 16, 17 and 255 under each function with reference 16.
TEST_F(GlDrawTest, TheAlphaTestComparesTheAlphaByteWithTheReference) {
  // One row of four white texels that differ only in alpha: 15, 16, 17 and 255 as bytes.
  Texture* texture = MakeTexture(4, 1, {0x0FFFFFFF, 0x10FFFFFF, 0x11FFFFFF, 0xFFFFFFFF});
  device_->SetTexture(0, texture);
  device_->SetFVF(kFvfTextured);
  // The texture's alpha reaches the test directly, unmodulated by the vertex colour.
  Stage(0, kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse);
  device_->SetRenderState(kRsAlphaRef, 16);
  // `kept[i]` says whether texel i must survive the given enable and function at reference 16.
  struct Case {
    uint32_t enable, function;
    std::vector<bool> kept;
  } cases[] = {
      {1, 5, {false, false, true, true}},  {1, 7, {false, true, true, true}},  {1, 2, {true, false, false, false}},
      {1, 3, {false, true, false, false}}, {1, 1, {false, false, false, false}}, {1, 8, {true, true, true, true}},
      {0, 1, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enable " << c.enable << ", function " << c.function);
    ASSERT_EQ(device_->ColorFill(BackBuffer(), nullptr, kBlack), kOk);
    device_->SetRenderState(kRsAlphaTestEnable, c.enable);
    device_->SetRenderState(kRsAlphaFunc, c.function);
    // Spans -0.5..3.5 by -0.5..0.5, so pixel x of row 0 has its centre at u = (x + 0.5)/4 and
    // samples exactly texel x.
    ASSERT_EQ(Draw(kPrimTriangleList, 2, TexturedQuad(-0.5f, -0.5f, 3.5f, 0.5f, 0, 1, 0xFFFFFFFF)), kOk);
    const std::vector<uint32_t> px = Pixels(BackBuffer());
    // A kept pixel shows the white texel; a discarded one leaves the black fill.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(px, x, 0) == 0xFFFFFFFF, c.kept[x]) << "texel " << x;
  }
}

// Blend factors and equations over a known background, a source of colour
// (200, 100, 50) and alpha 128, to within one.
TEST_F(GlDrawTest, BlendingCombinesSourceAndTargetByFactorsAndEquation) {
  // The source's alpha 0x80 weighs about 0.502. With alpha and inverse alpha, red is 200·0.502 +
  // 32·0.498 ≈ 116 (0x74), green ≈ 82 (0x52), blue ≈ 73 (0x49).
  constexpr uint32_t kBackground = 0xFF204060, kSource = 0x80C86432;
  struct Case {
    const char* what;
    uint32_t enable, src, dst, op;
    uint32_t expected;
  } cases[] = {
      {"off", 0, 5, 6, 1, 0xFFC86432},
      {"alpha, inverse alpha", 1, 5, 6, 1, 0xFF745249},
      {"alpha, one", 1, 5, 2, 1, 0xFF847279},
      {"alpha, one, reverse subtract", 1, 5, 2, 3, 0xFF000E47},
      {"alpha, one, subtract", 1, 5, 2, 2, 0xFF440000},
      {"inverse target colour, zero", 1, 10, 1, 1, 0xFFAF4B1F},
      {"zero, source colour", 1, 1, 3, 1, 0xFF191913},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fill is repeated for each case, so every blend starts from the same background.
    ASSERT_EQ(device_->ColorFill(BackBuffer(), nullptr, kBackground), kOk);
    device_->SetRenderState(kRsAlphaBlendEnable, c.enable);
    device_->SetRenderState(kRsSrcBlend, c.src);
    device_->SetRenderState(kRsDestBlend, c.dst);
    device_->SetRenderState(kRsBlendOp, c.op);
    ASSERT_EQ(Draw(kPrimTriangleList, 2, Quad(0, 0, 8, 8, kSource)), kOk);
    // Pixel (3,3), inside the 8×8 quad.
    const uint32_t got = Pixels(BackBuffer())[3 * 64 + 3];
    EXPECT_TRUE(Near(got, c.expected, 1)) << std::hex << got << " not " << c.expected;
  }
}

// Point sampling takes the nearest texel, linear sampling blends; wrapping repeats the
// texture and clamping holds its edge. A render-target texture keeps its rows top-down
// when drawn from.
TEST_F(GlDrawTest, SamplersFilterAndAddressTheBoundTexture) {
  // Two texels: black at u below one half and white above it, so the red channel shows which texel
  // was sampled, or how they were mixed.
  Texture* texture = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
  device_->SetTexture(0, texture);
  device_->SetFVF(kFvfTextured);
  Stage(0, kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse);
  // `u2` is the right edge's u; 2 makes the texture span twice across, so the wrap and clamp cases
  // differ.
  struct Case {
    const char* what;
    uint32_t filter, address;
    float u2;
    std::vector<uint32_t> row;  // pixels 0..7 of the 8-pixel quad, red channel
  } cases[] = {
      {"point", kTexFilterPoint, 3, 1.0f, {0, 0, 0, 0, 255, 255, 255, 255}},
      {"point, wrapped", kTexFilterPoint, 1, 2.0f, {0, 0, 255, 255, 0, 0, 255, 255}},
      {"point, clamped", kTexFilterPoint, 3, 2.0f, {0, 0, 255, 255, 255, 255, 255, 255}},
      {"linear", kTexFilterLinear, 3, 1.0f, {0, 0, 32, 96, 159, 223, 255, 255}},
      {"anisotropic is linear", kTexFilterAnisotropic, 3, 1.0f, {0, 0, 32, 96, 159, 223, 255, 255}},
  };
  // Sampler states persist across cases. Each quad overwrites all of pixels 0..7 of row 0, so the
  // back buffer needs no refill between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_->SetSamplerState(0, kSampMinFilter, c.filter);
    device_->SetSamplerState(0, kSampMagFilter, c.filter);
    device_->SetSamplerState(0, kSampAddressU, c.address);
    device_->SetSamplerState(0, kSampAddressV, c.address);
    ASSERT_EQ(Draw(kPrimTriangleList, 2, TexturedQuad(-0.5f, -0.5f, 7.5f, 0.5f, 0, c.u2, 0xFFFFFFFF)), kOk);
    const std::vector<uint32_t> px = Pixels(BackBuffer());
    for (int x = 0; x < 8; ++x) {
      EXPECT_NEAR(static_cast<int>(At(px, x, 0) >> 16 & 0xFF), static_cast<int>(c.row[x]), 1) << "pixel " << x;
    }
  }

  Texture* graph = nullptr;
  // A 4×4 texture usable as a render target, in the default pool; its level 0 surface becomes the
  // target.
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &graph), kOk);
  textures_.push_back(graph);
  Surface* level = nullptr;
  ASSERT_EQ(graph->GetSurfaceLevel(0, &level), kOk);
  ASSERT_EQ(device_->SetRenderTarget(0, level), kOk);
  // The texture being drawn into is not bound for sampling at the same time.
  device_->SetTexture(0, nullptr);
  Untextured();
  ASSERT_EQ(device_->ColorFill(level, nullptr, 0xFF0000FF), kOk);
  // Flat red over row 0 only; rows 1..3 keep the blue fill.
  ASSERT_EQ(Draw(kPrimTriangleList, 2, Quad(0, 0, 4, 1, 0xFFFF0000)), kOk);  // the top row red
  ASSERT_EQ(device_->SetRenderTarget(0, BackBuffer()), kOk);
  device_->SetFVF(kFvfTextured);
  device_->SetTexture(0, graph);
  device_->SetSamplerState(0, kSampMinFilter, kTexFilterPoint);
  device_->SetSamplerState(0, kSampMagFilter, kTexFilterPoint);
  Stage(0, kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse);
  // Spans pixels 20..23 one-to-one over the 4×4 texture with point filtering: row 20 must show
  // texel row 0, the red one.
  ASSERT_EQ(Draw(kPrimTriangleList, 2, TexturedQuad(19.5f, 19.5f, 23.5f, 23.5f, 0, 1, 0xFFFFFFFF)), kOk);
  const std::vector<uint32_t> px = Pixels(BackBuffer());
  EXPECT_EQ(At(px, 21, 20), 0xFFFF0000u);
  EXPECT_EQ(At(px, 21, 21), 0xFF0000FFu);
  EXPECT_EQ(At(px, 21, 23), 0xFF0000FFu);
}

// The viewport clips as a scissor over the whole target, the scissor rectangle further
// when switched on; culling drops triangles by their winding on the screen.
TEST_F(GlDrawTest, ViewportScissorAndCullingCutTheDraw) {
  // Origin (8,4), size 16×12: the draw must stay within x 8..23 and y 4..15.
  const Viewport view{8, 4, 16, 12, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&view), kOk);
  // A quad over the whole 64×48 target; its coordinates are already screen positions, so the
  // viewport clips it without moving it.
  ASSERT_EQ(Draw(kPrimTriangleList, 2, Quad(0, 0, 64, 48, 0xFFFF0000)), kOk);
  int count = 0;
  Rect r = Covered(Pixels(BackBuffer()), 0xFFFF0000, count);
  // 16·12 = 192 pixels, solid.
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom, count}), (std::vector<int>{8, 4, 24, 16, 16 * 12}));
  const Rect scissor{10, 0, 40, 10};
  device_->SetScissorRect(&scissor);
  device_->SetRenderState(kRsScissorTestEnable, 1);
  ASSERT_EQ(Draw(kPrimTriangleList, 2, Quad(0, 0, 64, 48, 0xFF00FF00)), kOk);
  r = Covered(Pixels(BackBuffer()), 0xFF00FF00, count);
  // The scissor {10,0,40,10} intersected with the viewport leaves x 10..23 and y 4..9.
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{10, 4, 24, 10}));
  device_->SetRenderState(kRsScissorTestEnable, 0);
  const Viewport whole{0, 0, 64, 48, 0.0f, 1.0f};
  // Restores the scissor test and the viewport so that the culling cases below draw over the whole
  // target.
  device_->SetViewport(&whole);

  // Clockwise on the screen (rows down): right, then down-left.
  const std::vector<ColorVertex> clockwise = {{0, 0, 0, 1, 0xFFFFFFFF}, {8, 0, 0, 1, 0}, {0, 8, 0, 1, 0}};
  // The same corners in the opposite winding, still opening on the white vertex.
  const std::vector<ColorVertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    uint32_t cull;
    bool clockwiseDrawn, counterDrawn;
  } cases[] = {{1, true, true}, {2, false, true}, {3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cull);
    device_->SetRenderState(kRsCullMode, c.cull);
    for (bool cw : {true, false}) {
      ASSERT_EQ(device_->ColorFill(BackBuffer(), nullptr, kBlack), kOk);
      ASSERT_EQ(Draw(kPrimTriangleList, 1, cw ? clockwise : counter), kOk);
      EXPECT_EQ(Pixels(BackBuffer())[1 * 64 + 1] == 0xFFFFFFFF, cw ? c.clockwiseDrawn : c.counterDrawn)
          << (cw ? "clockwise" : "counter-clockwise");
    }
  }
}

// The depth test works only with a depth surface set: a far quad drawn after a near one
// is hidden then, and drawn over it without one.
TEST_F(GlDrawTest, DepthIsTestedOnlyWithADepthSurface) {
  device_->SetRenderState(kRsZEnable, 1);
  // Depth function value 4 is in force for both quads.
  device_->SetRenderState(kRsZFunc, 4);
  // Both quads cover pixels 0..7; the near one is red at depth 0.2, the far one green at depth
  // 0.8.
  auto near = Quad(0, 0, 8, 8, 0xFFFF0000);
  auto far = Quad(0, 0, 8, 8, 0xFF00FF00);
  for (ColorVertex& v : far) v.z = 0.8f;
  Surface* depth = nullptr;
  // A 16-bit depth surface of the back buffer's 64×48 size, without multisampling.
  ASSERT_EQ(device_->CreateDepthStencilSurface(64, 48, kFmtD16, kMultisampleNone, 0, 1, &depth), kOk);
  Keep(depth);
  for (bool withDepth : {false, true}) {
    SCOPED_TRACE(withDepth);
    ASSERT_EQ(device_->SetDepthStencilSurface(withDepth ? depth : nullptr), kOk);
    if (withDepth) {
      // Clears depth alone to 1.0, so the near quad passes the test against the cleared value
      // before the far one is tested against it.
      ASSERT_EQ(device_->Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0), kOk);
    }
    ASSERT_EQ(Draw(kPrimTriangleList, 2, near), kOk);
    ASSERT_EQ(Draw(kPrimTriangleList, 2, far), kOk);
    // With depth the far green quad is hidden behind the red one; without a depth surface it is
    // drawn over it.
    EXPECT_EQ(Pixels(BackBuffer())[4 * 64 + 4], withDepth ? 0xFFFF0000u : 0xFF00FF00u);
  }
}

// The draws the recording device refuses, the GL device refuses too; the GL device also
// refuses vertices that are not pre-transformed or shorter than their format. A program
// is made once per combination of stage states.
TEST_F(GlDrawTest, RefusesTheRecordingDevicesBadDrawsAndCachesItsPrograms) {
  // Every case below is checked on the recording device as well as the GL one, and both must
  // refuse it.
  UseRecordingDevice();
  Adapter* recAdapter = OpenAdapter(nullptr);
  ASSERT_NE(recAdapter, nullptr);
  PresentParameters p{};
  p.BackBufferWidth = 64;
  p.BackBufferHeight = 48;
  p.BackBufferFormat = kFmtX8R8G8B8;
  p.Windowed = 1;
  Device* rec = nullptr;
  // A 64×48 windowed device on the same window, like the GL device.
  ASSERT_EQ(recAdapter->CreateDevice(kDefaultAdapter, kDeviceHal, window_, kCreateSoftwareVertexProcessing, &p, &rec),
            kOk);
  const auto quad = Quad(0, 0, 8, 8, 0xFFFF0000);
  // 7 lies beyond the 6 vertices that the indexed draw declares.
  const uint16_t outside[3] = {0, 1, 7};
  // Within the range, so the rejected case that uses these indices fails on the format alone.
  const uint16_t inside[3] = {0, 1, 2};
  struct Case {
    const char* what;
    bool scene;
    uint32_t type, count, stride, indexFormat;
    const void* vertices;
    // Indexed cases use minimum index 0 and 6 vertices.
    const uint16_t* indices;  // null: not indexed
  } cases[] = {
      {"outside a scene", false, kPrimTriangleList, 2, sizeof(ColorVertex), 0, quad.data(), nullptr},
      {"no primitives", true, kPrimTriangleList, 0, sizeof(ColorVertex), 0, quad.data(), nullptr},
      {"no vertices", true, kPrimTriangleList, 2, sizeof(ColorVertex), 0, nullptr, nullptr},
      {"no stride", true, kPrimTriangleList, 2, 0, 0, quad.data(), nullptr},
      {"primitive type 7", true, 7, 2, sizeof(ColorVertex), 0, quad.data(), nullptr},
      {"an index outside the vertices", true, kPrimTriangleList, 1, sizeof(ColorVertex), kFmtIndex16, quad.data(),
       outside},
      {"an index format of another kind", true, kPrimTriangleList, 1, sizeof(ColorVertex), kFmtX8R8G8B8, quad.data(),
       inside},
  };
  for (Device* d : {device_, rec}) {
    d->SetFVF(kFvfColor);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (d == rec ? " (recording)" : " (GL)"));
      // Only the "outside a scene" case skips BeginScene and EndScene.
      if (c.scene) d->BeginScene();
      const int32_t result =
          c.indices == nullptr
              ? d->DrawPrimitiveUP(c.type, c.count, c.vertices, c.stride)
              : d->DrawIndexedPrimitiveUP(c.type, 0, 6, c.count, c.indices, c.indexFormat, c.vertices, c.stride);
      if (c.scene) d->EndScene();
      EXPECT_NE(result, kOk);
    }
  }
  // The recording device and its adapter are released before the GL-only checks.
  rec->Release();
  recAdapter->Release();

  device_->BeginScene();
  // The same indices and format that the table pairs with bad values are accepted here, so the GL
  // device refuses only what is actually wrong.
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kPrimTriangleList, 0, 6, 1, inside, kFmtIndex16, quad.data(),
                                            sizeof(ColorVertex)),
            kOk);
  // A stride of 16 is shorter than the 20 bytes that kFvfColor describes.
  EXPECT_NE(device_->DrawPrimitiveUP(kPrimTriangleList, 2, quad.data(), 16), kOk) << "shorter than the format";
  // Without kFvfXyzRhw the vertices are not pre-transformed, which the GL device refuses; the
  // format is restored before the scene ends.
  device_->SetFVF(kFvfXyz | kFvfDiffuse);
  EXPECT_NE(device_->DrawPrimitiveUP(kPrimTriangleList, 2, quad.data(), sizeof(ColorVertex)), kOk)
      << "not pre-transformed";
  device_->SetFVF(kFvfColor);
  device_->EndScene();

  // The count before the draws below, so what earlier tests or steps added does not matter.
  const size_t programs = GlStageProgramCount(device_);
  ASSERT_EQ(Draw(kPrimTriangleList, 2, quad), kOk);
  // A line list under the same stage states must reuse the triangles' program.
  ASSERT_EQ(Draw(kPrimLineList, 1, quad), kOk);
  EXPECT_EQ(GlStageProgramCount(device_), programs) << "the same stages: the same program";
  device_->SetRenderState(kRsAlphaTestEnable, 1);
  ASSERT_EQ(Draw(kPrimTriangleList, 2, quad), kOk);
  // Enabling the test with the function left unchanged does not change the program.
  EXPECT_EQ(GlStageProgramCount(device_), programs) << "a test that always passes is no test";
  device_->SetRenderState(kRsAlphaFunc, 5);
  ASSERT_EQ(Draw(kPrimTriangleList, 2, quad), kOk);
  // Alpha function value 5 with the test enabled makes exactly one new program.
  EXPECT_EQ(GlStageProgramCount(device_), programs + 1) << "the alpha test: another";
  Stage(0, kTopModulate, kTaDiffuse, kTaTFactor, kTopSelectArg1, kTaDiffuse, kTaDiffuse);
  ASSERT_EQ(Draw(kPrimTriangleList, 2, quad), kOk);
  // A different stage 0 colour operation (diffuse times the texture factor) makes one more
  // program.
  EXPECT_EQ(GlStageProgramCount(device_), programs + 2) << "another operation: another";
}

}  // namespace
