// The GL device driven directly on a real SDL window: what the adapter reports, texture
// levels converted on upload, locks, fills, clears, copies and read-backs to the pixel,
// and the present with its pacing. Headless under the offscreen driver; under Xvfb
// (scripts/run-in-xvfb.sh -fbdir) the presents are also compared with what the X screen
// shows. QZ_GL_ES2=1 runs everything on an OpenGL ES 2.0 context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/gl_device.h"
#include "media/platform/vblank_clock.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"
#include "media/platform/tests/support/gl_device_fixture.h"
#include "testing/xwd_screen.h"

namespace {

using namespace plat::gfx;

using GlDeviceTest = qztest::GlDeviceFixture;
using qztest::kClientHeight;
using qztest::kClientWidth;
using qztest::WantEs2;

// A pixel that differs from every other of the pattern, alpha included.
uint32_t Pattern(uint32_t x, uint32_t y) { return (0x40u + x) << 24 | (x * 9) << 16 | (y * 11) << 8 | ((x + y) * 5 & 0xFF); }

TEST_F(GlDeviceTest, TheAdapterDescribesTheContext) {
  Caps caps{};
  ASSERT_EQ(adapter_->GetDeviceCaps(kDefaultAdapter, kDeviceHal, &caps), kOk);
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
  EXPECT_NE(caps.PrimitiveMiscCaps & kPrimitiveMiscBlendOp, 0u);
  EXPECT_EQ(caps.TextureCaps & kTextureCapsSquareOnly, 0u);
  EXPECT_EQ(caps.VertexShaderVersion & 0xFFFF, 0u);
  EXPECT_EQ(caps.PixelShaderVersion & 0xFFFF, 0u);
  AdapterIdentifier id{};
  ASSERT_EQ(adapter_->GetAdapterIdentifier(kDefaultAdapter, 0, &id), kOk);
  EXPECT_NE(id.Driver[0], '\0');
  EXPECT_NE(id.Description[0], '\0');
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  std::printf("[ GL       ] %s, %s: \"%s\" from \"%s\" on \"%s\"\n", driver != nullptr ? driver : "default",
              WantEs2() ? "ES 2.0 asked" : "GL 2.1 asked", GlContextVersion().c_str(), id.Driver, id.Description);
  DisplayModeDesc mode{};
  ASSERT_EQ(adapter_->GetAdapterDisplayMode(kDefaultAdapter, &mode), kOk);
  EXPECT_EQ(mode.Format, kFmtX8R8G8B8);

  struct Case {
    uint32_t usage, format;
    bool taken;
  } cases[] = {
      {0, kFmtA8R8G8B8, true},         {0, kFmtX8R8G8B8, true},  {0, kFmtR5G6B5, true},
      {0, kFmtX1R5G5B5, true},         {0, kFmtA1R5G5B5, true},  {0, kFmtA4R4G4B4, true},
      {0, kFmtR8G8B8, false},          {0, kFmtR3G3B2, false},   {0, kFmtDxt1, false},
      {0, kFmtDxt5, false},            {0, kFmtYuy2, false},     {kUsageRenderTarget, kFmtA8R8G8B8, true},
      {kUsageRenderTarget, kFmtX8R8G8B8, true}, {kUsageRenderTarget, kFmtR5G6B5, false},
      {kUsageRenderTarget, kFmtX1R5G5B5, false}, {kUsageDepthStencil, kFmtD16, true},
      {kUsageDepthStencil, kFmtD24X8, false},    {kUsageDepthStencil, kFmtD32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "usage " << c.usage << ", format " << c.format);
    EXPECT_EQ(adapter_->CheckDeviceFormat(kDefaultAdapter, kDeviceHal, kFmtX8R8G8B8, c.usage, kResourceTexture, c.format) ==
                  kOk,
              c.taken);
  }
  EXPECT_EQ(adapter_->CheckDepthStencilMatch(kDefaultAdapter, kDeviceHal, kFmtX8R8G8B8, kFmtX8R8G8B8, kFmtD16), kOk);
  EXPECT_NE(adapter_->CheckDepthStencilMatch(kDefaultAdapter, kDeviceHal, kFmtX8R8G8B8, kFmtX8R8G8B8, kFmtD24X8), kOk);
}

// Each texture format reaches the GL as R, G, B, A: channels widened by repeating their
// top bits, alpha 255 where the format has none. Only the rectangle written is replaced.
TEST_F(GlDeviceTest, TextureLevelsConvertEachFormatOnUpload) {
  Open();
  struct Case {
    uint32_t format;
    std::vector<uint32_t> pixels;  // four pixels in the format's own bits
    std::vector<uint32_t> rgba;    // as the GL holds them: 0xRRGGBBAA
  } cases[] = {
      {kFmtA8R8G8B8, {0x80FF4001, 0x00000000, 0xFFFFFFFF, 0x7F123456}, {0xFF400180, 0x00000000, 0xFFFFFFFF, 0x1234567F}},
      {kFmtX8R8G8B8, {0x00FF4001, 0x12000000, 0xFFFFFFFF, 0x00123456}, {0xFF4001FF, 0x000000FF, 0xFFFFFFFF, 0x123456FF}},
      {kFmtR5G6B5, {0xF800, 0x07E0, 0x001F, 0x8410}, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x848284FF}},
      {kFmtX1R5G5B5, {0x7C00, 0x83E0, 0x001F, 0x4210}, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x848484FF}},
      {kFmtA1R5G5B5, {0xFC00, 0x03E0, 0x801F, 0x0421}, {0xFF0000FF, 0x00FF0000, 0x0000FFFF, 0x08080800}},
      {kFmtA4R4G4B4, {0xF800, 0x0F00, 0x10F0, 0x8421}, {0x880000FF, 0xFF000000, 0x00FF0011, 0x44221188}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Texture* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 2, 2, 0, c.format, kPoolManaged, &t), kOk);
    textures_.push_back(t);
    const int bytes = c.format == kFmtA8R8G8B8 || c.format == kFmtX8R8G8B8 ? 4 : 2;
    // Row 1 whole, then only the first pixel of row 0: the rest of row 0 keeps its zeros.
    LockedRect l{};
    const Rect row1{0, 1, 4, 2}, first{0, 0, 1, 1};
    ASSERT_EQ(t->LockRect(0, &l, &row1, 0), kOk);
    for (int x = 0; x < 4; ++x) std::memcpy(static_cast<uint8_t*>(l.Bits) + x * bytes, &c.pixels[x], bytes);
    ASSERT_EQ(t->UnlockRect(0), kOk);
    ASSERT_EQ(t->LockRect(0, &l, &first, 0), kOk);
    std::memcpy(l.Bits, &c.pixels[3], bytes);
    ASSERT_EQ(t->UnlockRect(0), kOk);
    // A read-only lock hands the shadow back as written and uploads nothing.
    ASSERT_EQ(t->LockRect(0, &l, nullptr, kLockReadOnly), kOk);
    for (int x = 0; x < 4; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, static_cast<uint8_t*>(l.Bits) + l.Pitch + x * bytes, bytes);
      EXPECT_EQ(v, c.pixels[x]) << "shadow pixel " << x;
    }
    ASSERT_EQ(t->UnlockRect(0), kOk);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGlTextureLevel(t, 0, rgba, w, h));
    ASSERT_EQ(w * h, 8);
    auto texel = [&](int x, int y) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    };
    for (int x = 0; x < 4; ++x) EXPECT_EQ(texel(x, 1), c.rgba[x]) << std::hex << "texel " << x;
    EXPECT_EQ(texel(0, 0), c.rgba[3]);
    const uint32_t zero = c.format == kFmtA8R8G8B8 || c.format == kFmtA1R5G5B5 || c.format == kFmtA4R4G4B4
                              ? 0x00000000u
                              : 0x000000FFu;
    EXPECT_EQ(texel(3, 0), zero) << "outside the locked rectangle";
    EXPECT_EQ(t->GetLevelCount(), 2u);
  }
}

TEST_F(GlDeviceTest, LocksFollowThePoolAndTheKindOfSurface) {
  Open();
  Texture* managed = nullptr;
  Texture* fixed = nullptr;
  Texture* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, kFmtR5G6B5, kPoolManaged, &managed), kOk);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, kFmtR5G6B5, kPoolDefault, &fixed), kOk);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &target), kOk);
  textures_.insert(textures_.end(), {managed, fixed, target});
  LockedRect l{};
  EXPECT_EQ(managed->LockRect(0, &l, nullptr, 0), kOk);
  EXPECT_NE(managed->LockRect(0, &l, nullptr, 0), kOk) << "locked twice";
  EXPECT_EQ(managed->UnlockRect(0), kOk);
  EXPECT_NE(managed->UnlockRect(0), kOk);
  EXPECT_NE(fixed->LockRect(0, &l, nullptr, 0), kOk) << "video memory without the dynamic usage";
  EXPECT_NE(target->LockRect(0, &l, nullptr, 0), kOk) << "a render target texture has no shadow";
  const Rect outside{4, 4, 9, 8};
  EXPECT_NE(managed->LockRect(0, &l, &outside, 0), kOk);
  Texture* bad = nullptr;
  EXPECT_NE(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtR5G6B5, kPoolDefault, &bad), kOk);
  EXPECT_NE(device_->CreateTexture(8, 8, 5, 0, kFmtR5G6B5, kPoolManaged, &bad), kOk) << "more levels than the chain";
  EXPECT_NE(device_->CreateTexture(8, 8, 1, 0, kFmtDxt1, kPoolManaged, &bad), kOk);
  EXPECT_EQ(bad, nullptr);

  // The lockable back buffer round trip: written through a lock, read through a lock.
  Surface* back = BackBuffer();
  const Rect r{3, 2, 7, 5};
  ASSERT_EQ(back->LockRect(&l, &r, 0), kOk);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint32_t v = 0x00010203u * static_cast<uint32_t>(x + 4 * y + 1);
      std::memcpy(static_cast<uint8_t*>(l.Bits) + y * l.Pitch + x * 4, &v, 4);
    }
  }
  ASSERT_EQ(back->UnlockRect(), kOk);
  const std::vector<uint32_t> px = Pixels(back);
  EXPECT_EQ(px[2 * 64 + 3], 0xFF010203u) << "X8R8G8B8 reads back with alpha 255";
  EXPECT_EQ(px[4 * 64 + 6], 0xFF0C1824u);
  EXPECT_EQ(px[0], 0xFF000000u) << "outside the lock: black";
  const Rect one{6, 4, 7, 5};
  ASSERT_EQ(back->LockRect(&l, &one, kLockReadOnly), kOk);
  uint32_t v = 0;
  std::memcpy(&v, l.Bits, 4);
  EXPECT_EQ(v & 0xFFFFFF, 0x0C1824u);
  ASSERT_EQ(back->UnlockRect(), kOk);
  Surface* plainTarget = Target(8, 8, kFmtX8R8G8B8);
  EXPECT_NE(plainTarget->LockRect(&l, nullptr, 0), kOk) << "not lockable";
}

// ColorFill takes no notice of the viewport; Clear cuts its rectangles to it; a target
// without alpha keeps alpha 255; a depth clear without a depth surface is no error.
TEST_F(GlDeviceTest, FillsAndClearsAreExact) {
  Open();
  Surface* back = BackBuffer();
  ASSERT_EQ(device_->ColorFill(back, nullptr, 0x10203040), kOk);
  const Viewport view{8, 4, 16, 12, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&view), kOk);
  const Rect fill{0, 0, 4, 2};
  ASSERT_EQ(device_->ColorFill(back, &fill, 0x00A0B0C0), kOk);
  const Rect rects[2] = {{0, 0, 10, 10}, {20, 14, 30, 30}};
  ASSERT_EQ(device_->Clear(2, rects, kClearTarget | kClearZBuffer, 0x80112233, 1.0f, 0), kOk);
  const std::vector<uint32_t> px = Pixels(back);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 64 + x]; };
  EXPECT_EQ(at(3, 1), 0xFFA0B0C0u) << "ColorFill outside the viewport";
  EXPECT_EQ(at(4, 1), 0xFF203040u);
  EXPECT_EQ(at(8, 4), 0xFF112233u) << "first rectangle cut to the viewport";
  EXPECT_EQ(at(9, 9), 0xFF112233u);
  EXPECT_EQ(at(10, 9), 0xFF203040u);
  EXPECT_EQ(at(7, 9), 0xFF203040u);
  EXPECT_EQ(at(20, 14), 0xFF112233u);
  EXPECT_EQ(at(23, 15), 0xFF112233u);
  EXPECT_EQ(at(24, 15), 0xFF203040u) << "second rectangle cut to the viewport's right";
  EXPECT_EQ(at(23, 16), 0xFF203040u) << "and bottom";

  // No rectangles: the whole viewport; with a depth surface the depth is cleared too.
  Surface* depth = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(64, 64, kFmtD16, kMultisampleNone, 0, 1, &depth), kOk);
  Keep(depth);
  ASSERT_EQ(device_->SetDepthStencilSurface(depth), kOk);
  ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF445566, 1.0f, 0), kOk);
  const std::vector<uint32_t> all = Pixels(back);
  EXPECT_EQ(all[4 * 64 + 8], 0xFF445566u);
  EXPECT_EQ(all[15 * 64 + 23], 0xFF445566u);
  EXPECT_EQ(all[16 * 64 + 23], 0xFF203040u);

  Surface* alpha = Target(8, 4, kFmtA8R8G8B8);
  ASSERT_EQ(device_->ColorFill(alpha, nullptr, 0x7F010203), kOk);
  EXPECT_EQ(Pixels(alpha)[5], 0x7F010203u) << "a target with alpha keeps it";

  // A plain surface in video memory is filled on the processor, in any format it has.
  Surface* plain = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 2, kFmtR8G8B8, kPoolDefault, &plain), kOk);
  Keep(plain);
  const Rect dot{2, 1, 3, 2};
  ASSERT_EQ(device_->ColorFill(plain, &dot, 0x00112233), kOk);
  LockedRect l{};
  ASSERT_EQ(plain->LockRect(&l, nullptr, kLockReadOnly), kOk);
  const uint8_t* row1 = static_cast<uint8_t*>(l.Bits) + l.Pitch;
  EXPECT_EQ((std::vector<uint8_t>(row1 + 3, row1 + 9)), (std::vector<uint8_t>{0, 0, 0, 0x33, 0x22, 0x11}));
  plain->UnlockRect();
}

// Every destination pixel takes the source pixel under its centre: column
// left + floor((2x + 1) * source width / (2 * dest width)), rows alike, for copies of the
// same size, enlarged, shrunk by whole and by uneven factors.
TEST_F(GlDeviceTest, StretchRectTakesTheSourcePixelUnderEachCentre) {
  Open();
  Surface* source = Target(40, 30, kFmtA8R8G8B8);
  std::vector<uint32_t> pattern(40 * 30);
  for (uint32_t y = 0; y < 30; ++y) {
    for (uint32_t x = 0; x < 40; ++x) pattern[y * 40 + x] = Pattern(x, y);
  }
  Put(source, pattern, 40, 30, kFmtA8R8G8B8);
  ASSERT_EQ(Pixels(source), pattern) << "UpdateSurface into a render target";

  struct Case {
    Rect s, d;
    uint32_t destFormat;
  } cases[] = {
      {{5, 4, 25, 14}, {2, 3, 22, 13}, kFmtA8R8G8B8},  // same size
      {{0, 0, 10, 7}, {1, 1, 31, 22}, kFmtA8R8G8B8},   // three times
      {{0, 0, 40, 30}, {0, 0, 20, 15}, kFmtA8R8G8B8},  // halved: the centres fall on texel edges
      {{3, 1, 36, 29}, {4, 2, 26, 21}, kFmtA8R8G8B8},  // uneven
      {{0, 0, 40, 30}, {0, 0, 64, 48}, kFmtX8R8G8B8},  // into a target without alpha
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s.left << "," << c.s.top << "," << c.s.right << "," << c.s.bottom << " -> "
                                    << c.d.left << "," << c.d.top << "," << c.d.right << "," << c.d.bottom);
    Surface* dest = Target(64, 48, c.destFormat);
    ASSERT_EQ(device_->ColorFill(dest, nullptr, 0xFF000000), kOk);
    ASSERT_EQ(device_->StretchRect(source, &c.s, dest, &c.d, kTexFilterPoint), kOk);
    const std::vector<uint32_t> px = Pixels(dest);
    const int sw = c.s.right - c.s.left, sh = c.s.bottom - c.s.top;
    const int dw = c.d.right - c.d.left, dh = c.d.bottom - c.d.top;
    int wrong = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        uint32_t want = 0xFF000000;
        if (x >= c.d.left && x < c.d.right && y >= c.d.top && y < c.d.bottom) {
          const int sx = c.s.left + (2 * (x - c.d.left) + 1) * sw / (2 * dw);
          const int sy = c.s.top + (2 * (y - c.d.top) + 1) * sh / (2 * dh);
          want = pattern[sy * 40 + sx] | (c.destFormat == kFmtX8R8G8B8 ? 0xFF000000u : 0);
        }
        if (px[y * 64 + x] != want && wrong++ < 3) {
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << px[y * 64 + x] << " not " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  Surface* same = source;
  const Rect a{0, 0, 4, 4}, b{10, 10, 14, 14};
  EXPECT_NE(device_->StretchRect(same, &a, same, &b, kTexFilterNone), kOk) << "a target is not read while drawn";
}

// The read-back of a render-target texture takes the copy path a lock cannot: a target of
// the rectangle's size, a StretchRect into it, GetRenderTargetData into system memory.
// UpdateSurface also reaches a texture level in video memory.
TEST_F(GlDeviceTest, ARenderTargetTextureIsReadThroughACopy) {
  Open();
  Texture* graph = nullptr;
  ASSERT_EQ(device_->CreateTexture(32, 16, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &graph), kOk);
  textures_.push_back(graph);
  Surface* level = nullptr;
  ASSERT_EQ(graph->GetSurfaceLevel(0, &level), kOk);
  ASSERT_EQ(device_->ColorFill(level, nullptr, 0xFF0000FF), kOk);
  const Rect box{4, 2, 12, 10};
  ASSERT_EQ(device_->ColorFill(level, &box, 0x80FF8000), kOk);
  LockedRect l{};
  ASSERT_NE(level->LockRect(&l, &box, kLockReadOnly), kOk);
  const Rect wanted{2, 1, 14, 9};
  Surface* copy = Target(12, 8, kFmtA8R8G8B8);
  ASSERT_EQ(device_->StretchRect(level, &wanted, copy, nullptr, kTexFilterNone), kOk);
  const std::vector<uint32_t> px = Pixels(copy);
  EXPECT_EQ(px[0], 0xFF0000FFu);
  EXPECT_EQ(px[1 * 12 + 2], 0x80FF8000u);
  EXPECT_EQ(px[7 * 12 + 9], 0x80FF8000u);
  EXPECT_EQ(px[7 * 12 + 10], 0xFF0000FFu);

  Texture* fixed = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, kFmtA4R4G4B4, kPoolDefault, &fixed), kOk);
  textures_.push_back(fixed);
  Surface* fixedLevel = nullptr;
  ASSERT_EQ(fixed->GetSurfaceLevel(0, &fixedLevel), kOk);
  Surface* memory = Memory(2, 1, kFmtA4R4G4B4);
  ASSERT_EQ(memory->LockRect(&l, nullptr, 0), kOk);
  const uint16_t two[2] = {0xF00F, 0x1234};
  std::memcpy(l.Bits, two, 4);
  memory->UnlockRect();
  const Point at{2, 3};
  ASSERT_EQ(device_->UpdateSurface(memory, nullptr, fixedLevel, &at), kOk);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadGlTextureLevel(fixed, 0, rgba, w, h));
  const uint8_t* texel = &rgba[(3 * 4 + 3) * 4];
  EXPECT_EQ((std::vector<uint8_t>{texel[0], texel[1], texel[2], texel[3]}), (std::vector<uint8_t>{0x22, 0x33, 0x44, 0x11}));
  EXPECT_NE(device_->UpdateSurface(memory, nullptr, level, nullptr), kOk) << "formats differ";

  // Released while set, a render target gives the device its back buffer back.
  ASSERT_EQ(device_->SetRenderTarget(0, level), kOk);
  std::erase(textures_, graph);
  graph->Release();
  ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0xFF336699, 1.0f, 0), kOk);
  EXPECT_EQ(Pixels(BackBuffer())[64 * 48 - 1], 0xFF336699u);
}

// The window image: rows of the window read from the top, 0x00RRGGBB.
std::vector<uint32_t> WindowImage(Device* device, int& w, int& h) {
  std::vector<uint8_t> rgba;
  std::vector<uint32_t> out;
  if (!ReadGlWindowImage(device, rgba, w, h)) return out;
  for (size_t i = 0; i < rgba.size(); i += 4) out.push_back(uint32_t{rgba[i]} << 16 | uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
  return out;
}

// The client area as the X server shows it, once it equals the expected pixels or five
// seconds have passed.
std::vector<uint32_t> XScreen(plat::HWND window, const std::vector<uint32_t>& expected) {
  plat::POINT origin{0, 0};
  plat::ClientToScreen(window, origin);
  std::vector<uint32_t> out;
  for (int attempt = 0; attempt < 250; ++attempt) {
    qztest::XwdScreen screen;
    std::string error;
    EXPECT_TRUE(qztest::ReadXwdScreen(qztest::XvfbScreenFile(), screen, &error)) << error;
    out.clear();
    if (origin.x >= 0 && origin.y >= 0 && origin.x + kClientWidth <= screen.width &&
        origin.y + kClientHeight <= screen.height) {
      for (int y = 0; y < kClientHeight; ++y) {
        for (int x = 0; x < kClientWidth; ++x) out.push_back(screen.At(origin.x + x, origin.y + y));
      }
    }
    if (out == expected) break;
    usleep(20'000);
  }
  return out;
}

// The back buffer is shown upright, stretched over the client area; a present of a part
// replaces only its destination and the window keeps the rest.
TEST_F(GlDeviceTest, PresentShowsTheBackBufferUprightAndAPartKeepsTheRest) {
  Open(kPresentIntervalImmediate, 80, 60);
  Surface* back = BackBuffer();
  const Rect top{0, 0, 80, 30};
  ASSERT_EQ(device_->ColorFill(back, nullptr, 0xFF2040C0), kOk);  // bottom half blue
  ASSERT_EQ(device_->ColorFill(back, &top, 0xFFE02010), kOk);     // top half red
  const Rect corner{0, 0, 4, 4};
  ASSERT_EQ(device_->ColorFill(back, &corner, 0xFFFFFFFF), kOk);  // white top-left corner
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr), kOk);

  std::vector<uint32_t> expected(static_cast<size_t>(kClientWidth) * kClientHeight);
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) {
      expected[y * kClientWidth + x] = x < 8 && y < 8 ? 0xFFFFFF : y < 60 ? 0xE02010 : 0x2040C0;
    }
  }
  int w = 0, h = 0;
  EXPECT_EQ(WindowImage(device_, w, h), expected);
  EXPECT_EQ(w, kClientWidth);
  EXPECT_EQ(h, kClientHeight);
  const bool xserver = !qztest::XvfbScreenFile().empty();
  if (xserver) {
    EXPECT_EQ(XScreen(window_, expected), expected) << "what the X screen shows";
  }

  // A green part of the back buffer, presented 1:1 at (100, 70).
  ASSERT_EQ(device_->ColorFill(back, nullptr, 0xFF10C020), kOk);
  const Rect source{10, 10, 30, 25}, dest{100, 70, 120, 85};
  SwapChain* chain = nullptr;
  ASSERT_EQ(device_->GetSwapChain(0, &chain), kOk);
  ASSERT_EQ(chain->Present(&source, &dest, nullptr, 0), kOk);
  for (int y = dest.top; y < dest.bottom; ++y) {
    for (int x = dest.left; x < dest.right; ++x) expected[y * kClientWidth + x] = 0x10C020;
  }
  EXPECT_EQ(WindowImage(device_, w, h), expected);
  if (xserver) {
    EXPECT_EQ(XScreen(window_, expected), expected) << "what the X screen shows";
  }

  // An empty source rectangle (a paint whose window was validated before it came)
  // copies nothing, and the window is shown as its image holds it.
  ASSERT_EQ(device_->ColorFill(back, nullptr, 0xFF000000), kOk);
  const Rect none{0, 0, 0, 0};
  EXPECT_EQ(chain->Present(&none, &none, nullptr, 0), kOk);
  EXPECT_EQ(WindowImage(device_, w, h), expected);
  if (xserver) {
    EXPECT_EQ(XScreen(window_, expected), expected) << "what the X screen shows";
  }

  EXPECT_EQ(device_->BeginScene(), kOk);
  EXPECT_NE(device_->Present(nullptr, nullptr, nullptr), kOk) << "inside a scene";
  EXPECT_EQ(device_->EndScene(), kOk);
  for (const Rect& refused : {Rect{0, 0, 81, 10}, Rect{81, 0, 81, 10}, Rect{10, 10, 5, 10}}) {
    EXPECT_NE(device_->Present(&refused, nullptr, nullptr), kOk) << refused.left << "," << refused.right;
  }
}

// With interval one the presents keep to the refresh whether or not the swap waits for
// a blank (the offscreen driver's and Xvfb's do not): on the manual clock each present
// follows the previous one at the next blank exactly; on the real clock the time sixty of
// them take is reported.
TEST_F(GlDeviceTest, SixtyPresentsAtIntervalOneTakeSixtyRefreshes) {
  Open(kPresentIntervalOne);
  const int rate = plat::VerticalBlankRate();
  plat::UseManualClock(true);
  plat::SetManualClockStep(0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr), kOk);
  uint64_t blank = plat::PerfCounter();
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr), kOk);
    blank = plat::NextVerticalBlankAfter(blank, rate);
    ASSERT_EQ(plat::PerfCounter(), blank) << "present " << i;
  }
  plat::UseManualClock(false);

  // What a frame costs without waiting, on a second device made at interval immediate.
  PresentParameters p{};
  p.BackBufferWidth = 64;
  p.BackBufferHeight = 48;
  p.BackBufferFormat = kFmtX8R8G8B8;
  p.DeviceWindow = window_;
  p.Windowed = 1;
  p.PresentationInterval = kPresentIntervalImmediate;
  Device* immediate = nullptr;
  ASSERT_EQ(adapter_->CreateDevice(kDefaultAdapter, kDeviceHal, window_, kCreateSoftwareVertexProcessing, &p,
                                   &immediate),
            kOk);
  uint64_t start = plat::PerfCounter();
  for (int i = 0; i < 10; ++i) immediate->Present(nullptr, nullptr, nullptr);
  const double frame = static_cast<double>(plat::PerfCounter() - start) / 1e10;
  immediate->Release();

  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr), kOk);
  start = plat::PerfCounter();
  for (int i = 0; i < 60; ++i) ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr), kOk);
  const double seconds = static_cast<double>(plat::PerfCounter() - start) / 1e9;
  // Reported, not compared: on a machine shared with other work a single preemption
  // moves the real time, and the pacing itself is checked on the manual clock above.
  std::printf("[ paced    ] 60 presents in %.3f s at %d Hz (%.3f s expected); a frame alone takes %.1f ms\n",
              seconds, rate, 60.0 / rate, frame * 1e3);
}

// Without QZ_GL_SOFTWARE=1 (which the GL tests set) a context drawn by a software
// rasterizer is given back: no adapter is offered, and the reason says why.
TEST_F(GlDeviceTest, WithoutTheSwitchASoftwareRasterizerIsNoDevice) {
  AdapterIdentifier identifier{};
  ASSERT_EQ(adapter_->GetAdapterIdentifier(kDefaultAdapter, 0, &identifier), kOk);
  const bool software = IsSoftwareRasterizer(identifier.Driver, identifier.Description);
  adapter_->Release();
  adapter_ = nullptr;
  const char* old = std::getenv("QZ_GL_SOFTWARE");
  const std::string kept = old != nullptr ? old : "";
  unsetenv("QZ_GL_SOFTWARE");
  adapter_ = OpenAdapter(window_);
  const std::string why = GlContextFailure();
  if (old != nullptr) setenv("QZ_GL_SOFTWARE", kept.c_str(), 1);
  std::printf("[ renderer ] %s: %s\n", identifier.Description, adapter_ != nullptr ? "a device" : why.c_str());
  if (software) {
    EXPECT_EQ(adapter_, nullptr);
    EXPECT_TRUE(why.find("software rasterizer") != std::string::npos || why.find("no GPU") != std::string::npos)
        << why;
    EXPECT_FALSE(GlContextLivesOn(plat::GetNativeWindow(window_))) << "the context given back still lives";
  } else {
    EXPECT_NE(adapter_, nullptr) << why;
  }
}

// The context lives while the adapter or the device does; once both are gone the window
// may hand out its own surface again (the software path's).
TEST_F(GlDeviceTest, TheContextGoesWithTheLastOfTheAdapterAndItsDevice) {
  Open();
  void* sdlWindow = plat::GetNativeWindow(window_);
  EXPECT_TRUE(GlContextLivesOn(sdlWindow));
  plat::ClientPixels pixels;
  EXPECT_FALSE(plat::LockWindowClientPixels(window_, pixels)) << "no window surface under a context";
  adapter_->Release();
  adapter_ = nullptr;
  EXPECT_TRUE(GlContextLivesOn(sdlWindow));
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, kFmtR5G6B5, kPoolManaged, &t), kOk);
  device_->Release();
  device_ = nullptr;
  EXPECT_FALSE(GlContextLivesOn(sdlWindow));
  t->Release();  // after its context: only its memory goes
  ASSERT_TRUE(plat::LockWindowClientPixels(window_, pixels));
  plat::ShowWindowClientPixels(window_, plat::RECT{0, 0, 0, 0});
}

}  // namespace
