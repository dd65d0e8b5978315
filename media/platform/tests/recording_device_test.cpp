// The recording device: pixels in their formats, the pool and lock rules, scenes, the
// injected failures and what the call list holds.
#include "media/platform/recording_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/platform/device_pixels.h"
#include "media/platform/window_backend.h"

namespace {

using namespace plat::gfx;

// Fixture for the recording device tests. SetUp and TearDown put the message layer and window
// backend back to a known state around every test, so display modes or faults from one test never
// reach the next. The helpers open a device and read pixels back through locks.
class RecordingDeviceTest : public ::testing::Test {
 protected:
  // The message layer is reset before the scripted backend is chosen and reset, so each test
  // starts with the backend's reset state, not the modes or script an earlier test left behind.
  void SetUp() override {
    plat::ResetMessageLayerForTests();
    backend_ = &plat::UseScriptedWindowBackend();
    backend_->Reset();
  }
  // The device is released before the adapter it came from. The null checks cover tests that
  // release these themselves and null the pointers, and tests that never open one. UseGlDevice
  // puts the device choice back for whatever runs next.
  void TearDown() override {
    if (device_ != nullptr) device_->Release();
    if (adapter_ != nullptr) adapter_->Release();
    UseGlDevice();
    plat::ResetMessageLayerForTests();
  }

  // A device on a recording adapter with a back buffer of the size and format.
  void Open(const RecordingOptions& options = {}, uint32_t width = 64, uint32_t height = 32,
            uint32_t format = kFmtX8R8G8B8, uint32_t flags = kCreateSoftwareVertexProcessing) {
    // The device kind must be chosen before OpenAdapter, because the adapter comes from whichever
    // device is current at that moment.
    UseRecordingDevice(options);
    adapter_ = OpenAdapter();
    ASSERT_NE(adapter_, nullptr);
    // Read after OpenAdapter because each start-up makes its own recording device, so reading it
    // earlier could give the one behind a different adapter.
    rec_ = GetRecordingDevice();
    PresentParameters p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = format;
    p.BackBufferCount = 1;
    p.SwapEffect = kSwapEffectCopy;
    p.Windowed = 1;
    // Without this flag the back buffer refuses locks, as the non-lockable render target does
    // below, and PixelAt could not read it.
    p.Flags = kPresentFlagLockableBackBuffer;
    ASSERT_EQ(adapter_->CreateDevice(kDefaultAdapter, kDeviceHal, nullptr, flags, &p, &device_), kOk);
  }

  // Hands back the back buffer without taking a reference the test must release. EXPECT rather
  // than ASSERT lets the helper still return a value; on failure the result is null.
  Surface* BackBuffer() {
    Surface* s = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, kBackBufferMono, &s), kOk);
    return s;
  }

  // The bytes of pixel (x, y) of a lockable surface, as a little-endian value.
  static uint32_t PixelAt(Surface* s, int x, int y, int bytes) {
    LockedRect l{};
    // A refused lock gives a value that matches none of the expected pixels, so the check fails
    // instead of reading through a bad pointer.
    if (s->LockRect(&l, nullptr, kLockReadOnly) != kOk) return 0xDEADBEEF;
    uint32_t v = 0;
    // The offset is row times Pitch plus column times pixel size. For example, pixel (1, 2) of the
    // 16-wide X8R8G8B8 back buffer, with its 64-byte pitch, sits at byte 2*64 + 1*4 = 132. Only
    // `bytes` bytes are copied into the zeroed v, so on a little-endian host a 3-byte R8G8B8 pixel
    // reads as 0x00ABCDEF.
    std::memcpy(&v, static_cast<uint8_t*>(l.Bits) + y * l.Pitch + x * bytes, bytes);
    s->UnlockRect();
    return v;
  }

  // Not owned; it is the object UseScriptedWindowBackend returns.
  plat::ScriptedWindowBackend* backend_ = nullptr;
  // Owned references, released in TearDown unless a test has already released them and set the
  // pointer to null.
  Adapter* adapter_ = nullptr;
  Device* device_ = nullptr;
  // Borrowed from GetRecordingDevice and never released here.
  RecordingDevice* rec_ = nullptr;
};

// Each row packs an ARGB colour into one format. Take R5G6B5 with 0xFF08FC08: red 0x08>>3 = 1 goes
// to 0x0800, green 0xFC>>2 = 0x3F goes to 0x07E0, blue gives 1, and the sum is 0x0FE1. For
// A2R10G10B10 with 0xFFFF00FF: alpha 3<<30, red 0xFF widened to 0x3FF<<20, blue 0x3FF, giving
// 0xFFF003FF.
TEST_F(RecordingDeviceTest, ColourFillWritesEachFormatsBits) {
  Open();
  struct Case {
    uint32_t format;
    uint32_t argb;
    uint32_t stored;  // the pixel's bytes as a little-endian value
    int bytes;
  } cases[] = {
      {kFmtR5G6B5, 0xFFFF0000u, 0xF800, 2},
      {kFmtR5G6B5, 0xFF08FC08u, 0x0FE1, 2},      // low bits dropped
      {kFmtX1R5G5B5, 0x0000FF00u, 0x83E0, 2},    // the unused bit is set
      {kFmtA1R5G5B5, 0x7FFFFFFFu, 0x7FFF, 2},    // alpha below 128 is 0
      {kFmtA4R4G4B4, 0x80FF8040u, 0x8F84, 2},
      {kFmtX8R8G8B8, 0x00123456u, 0xFF123456u, 4},
      {kFmtA8R8G8B8, 0x40123456u, 0x40123456u, 4},
      {kFmtR8G8B8, 0x00ABCDEFu, 0xABCDEF, 3},
      {kFmtA2R10G10B10, 0xFFFF00FFu, 0xFFF003FFu, 4},  // 8 bits widen to all ten
      {kFmtA8B8G8R8, 0xFF102030u, 0xFF302010u, 4},
  };
  for (const Case& c : cases) {
    Surface* s = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(3, 2, c.format, kPoolDefault, &s), kOk) << c.format;
    EXPECT_EQ(device_->ColorFill(s, nullptr, c.argb), kOk);
    // (2, 1) is the last pixel of the 3x2 surface, so it shows that the null rectangle filled all
    // of it.
    EXPECT_EQ(PixelAt(s, 2, 1, c.bytes), c.stored) << c.format << " " << std::hex << c.argb;
    s->Release();
  }
}

TEST_F(RecordingDeviceTest, ClearStaysInsideTheViewportAndNeedsADepthSurfaceForZ) {
  Open({}, 8, 4, kFmtX8R8G8B8);
  Surface* bb = BackBuffer();
  // X 2, Y 1, width 4, height 2, so the clear may touch columns 2 to 5 and rows 1 to 2 only. The
  // two red checks are opposite corners of that area.
  const Viewport view{2, 1, 4, 2, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&view), kOk);
  // The X8 format stores its unused byte as 0xFF, so 0x00FF0000 reads back as 0xFFFF0000.
  ASSERT_EQ(device_->Clear(0, nullptr, kClearTarget, 0x00FF0000, 1.0f, 0), kOk);
  EXPECT_EQ(PixelAt(bb, 2, 1, 4), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(bb, 5, 2, 4), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(bb, 1, 1, 4), 0u);  // left of the viewport
  EXPECT_EQ(PixelAt(bb, 6, 2, 4), 0u);
  EXPECT_EQ(PixelAt(bb, 2, 3, 4), 0u);  // below it
  // A rectangle is cut at the viewport too.
  const Rect r{0, 0, 3, 4};
  // The rectangle {0,0,3,4} clipped to the viewport leaves column 2, rows 1 to 2. So (2, 2) turns
  // blue while (3, 2) stays red.
  ASSERT_EQ(device_->Clear(1, &r, kClearTarget, 0x000000FF, 1.0f, 0), kOk);
  EXPECT_EQ(PixelAt(bb, 2, 2, 4), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(bb, 3, 2, 4), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(bb, 0, 0, 4), 0u);
  // The parameters in Open ask for no depth surface, so a Z clear has nothing to clear.
  EXPECT_EQ(device_->Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0), kErrInvalidCall);
  // A viewport reaching past the target is refused.
  const Viewport wide{4, 0, 5, 4, 0.0f, 1.0f};
  // 4 + 5 = 9 columns, one more than the 8-wide target.
  EXPECT_EQ(device_->SetViewport(&wide), kErrInvalidCall);
}

TEST_F(RecordingDeviceTest, StretchRectTakesTheNearestPixelAndConvertsBetweenRgbFormats) {
  Open({}, 4, 4, kFmtX8R8G8B8);
  Surface* from = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(2, 2, kFmtX8R8G8B8, kMultisampleNone, 0, 1, &from), kOk);
  const uint32_t colours[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  // Fills one pixel per colour: i = 3 gives the rectangle {1,1,2,2}, the bottom-right pixel.
  for (int i = 0; i < 4; ++i) {
    const Rect px{i % 2, i / 2, i % 2 + 1, i / 2 + 1};
    ASSERT_EQ(device_->ColorFill(from, &px, colours[i]), kOk);
  }
  Surface* bb = BackBuffer();
  // Null rectangles stretch all 2x2 source pixels over the whole 4x4 buffer, so each source pixel
  // becomes a 2x2 block. (3, 1) takes colours[1], green.
  ASSERT_EQ(device_->StretchRect(from, nullptr, bb, nullptr, kTexFilterNone), kOk);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(bb, x, y, 4), 0xFF000000u | colours[(y / 2) * 2 + x / 2]) << x << y;
  }
  // Into a 16-bit render target: each pixel converted.
  Surface* sixteen = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, kFmtR5G6B5, kMultisampleNone, 0, 1, &sixteen), kOk);
  const Rect half{0, 0, 1, 2};
  // Only the left column, red above blue, is stretched over all sixteen pixels. So the top-right
  // pixel is red in R5G6B5, 0xF800, and the bottom-left is blue, 0x001F.
  ASSERT_EQ(device_->StretchRect(from, &half, sixteen, nullptr, kTexFilterNone), kOk);
  EXPECT_EQ(PixelAt(sixteen, 3, 0, 2), 0xF800u);
  EXPECT_EQ(PixelAt(sixteen, 0, 3, 2), 0x001Fu);
  // Pool and destination rules.
  Surface* system = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 2, kFmtX8R8G8B8, kPoolSystemMem, &system), kOk);
  // A system-memory source is refused here, although UpdateSurface below accepts one.
  EXPECT_EQ(device_->StretchRect(system, nullptr, bb, nullptr, kTexFilterNone), kErrInvalidCall);
  Texture* plain = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, kFmtX8R8G8B8, kPoolDefault, &plain), kOk);
  Surface* level = nullptr;
  ASSERT_EQ(plain->GetSurfaceLevel(0, &level), kOk);
  // A default-pool texture made without render-target usage cannot be a StretchRect destination.
  EXPECT_EQ(device_->StretchRect(from, nullptr, level, nullptr, kTexFilterNone), kErrInvalidCall);
  for (Surface* s : {from, sixteen, system}) s->Release();
  plain->Release();
}

TEST_F(RecordingDeviceTest, UpdateSurfaceAndRenderTargetReadBackCopyBetweenPools) {
  Open({}, 4, 4, kFmtR5G6B5);
  Surface* system = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 1, kFmtR5G6B5, kPoolSystemMem, &system), kOk);
  LockedRect l{};
  // The surface is 2x1, so both pixels lie in one row and a single 4-byte copy fills it, whatever
  // the pitch.
  ASSERT_EQ(system->LockRect(&l, nullptr, kLockDiscard), kOk);
  const uint16_t pixels[2] = {0x1234, 0xABCD};
  std::memcpy(l.Bits, pixels, sizeof pixels);
  system->UnlockRect();
  Texture* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, kUsageRenderTarget, kFmtR5G6B5, kPoolDefault, &target), kOk);
  Surface* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), kOk);
  const Point at{2, 3};
  // The two pixels land at (2, 3) and (3, 3), the last two pixels of the 4x4 level.
  ASSERT_EQ(device_->UpdateSurface(system, nullptr, level, &at), kOk);
  const Point outside{3, 3};
  // Starting at column 3, the second pixel would fall at column 4, past the edge.
  EXPECT_EQ(device_->UpdateSurface(system, nullptr, level, &outside), kErrInvalidCall);
  EXPECT_EQ(device_->UpdateSurface(level, nullptr, system, nullptr), kErrInvalidCall);  // wrong pools

  Surface* copy = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, kFmtR5G6B5, kPoolSystemMem, &copy), kOk);
  // Copies the whole level, so the pixels outside what UpdateSurface wrote stay zero, as (1, 3)
  // shows.
  ASSERT_EQ(device_->GetRenderTargetData(level, copy), kOk);
  EXPECT_EQ(PixelAt(copy, 2, 3, 2), 0x1234u);
  EXPECT_EQ(PixelAt(copy, 3, 3, 2), 0xABCDu);
  EXPECT_EQ(PixelAt(copy, 1, 3, 2), 0u);
  // The destination must match the source size, and this 2x1 surface does not match the 4x4 level.
  EXPECT_EQ(device_->GetRenderTargetData(level, system), kErrInvalidCall);  // another size
  for (Surface* s : {system, copy}) s->Release();
  target->Release();
}

TEST_F(RecordingDeviceTest, LocksFollowThePoolUsageAndLockableFlag) {
  Open({}, 16, 16, kFmtX8R8G8B8);
  struct Case {
    const char* what;
    uint32_t usage, pool;
    bool lockable;
  } textures[] = {
      {"managed", 0, kPoolManaged, true},
      {"system memory", 0, kPoolSystemMem, true},
      {"video memory", 0, kPoolDefault, false},
      {"dynamic", kUsageDynamic, kPoolDefault, true},
      {"render target", kUsageRenderTarget, kPoolDefault, false},
  };
  for (const Case& c : textures) {
    Texture* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 8, 0, c.usage, kFmtA4R4G4B4, c.pool, &t), kOk) << c.what;
    // Zero levels asks for the full chain, halving each side down to 1x1.
    EXPECT_EQ(t->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
    LockedRect l{};
    EXPECT_EQ(t->LockRect(0, &l, nullptr, 0) == kOk, c.lockable) << c.what;
    if (c.lockable) {
      LockedRect again{};
      // A level that is already locked refuses a second lock until UnlockRect.
      EXPECT_EQ(t->LockRect(0, &again, nullptr, 0), kErrInvalidCall) << "locked twice";
      t->UnlockRect(0);
      const Rect r{3, 2, 5, 4};
      ASSERT_EQ(t->LockRect(1, &again, &r, 0), kOk);
      // The pitch is a row of the whole level, not of the 2-pixel-wide rectangle.
      EXPECT_EQ(again.Pitch, 16);  // 8 pixels of 2 bytes
      SurfaceDesc d{};
      t->GetLevelDesc(1, &d);
      EXPECT_EQ(d.Width, 8u);
      EXPECT_EQ(d.Height, 4u);
      t->UnlockRect(1);
      const Rect outside{6, 2, 9, 3};
      // Right edge 9 is past the 8-pixel width of level 1.
      EXPECT_EQ(t->LockRect(1, &again, &outside, 0), kErrInvalidCall);
    }
    t->Release();
  }
  // Render targets lock only when made lockable; the back buffer here was.
  Surface* fixed = nullptr;
  // The lockable argument is 0, so locks on this surface are refused.
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, kFmtX8R8G8B8, kMultisampleNone, 0, 0, &fixed), kOk);
  LockedRect l{};
  EXPECT_EQ(fixed->LockRect(&l, nullptr, kLockReadOnly), kErrInvalidCall);
  const Rect r{1, 2, 3, 4};
  ASSERT_EQ(BackBuffer()->LockRect(&l, &r, kLockReadOnly), kOk);
  // Again a full row of the 16-wide buffer: 16 pixels of 4 bytes.
  EXPECT_EQ(l.Pitch, 64);
  BackBuffer()->UnlockRect();
  fixed->Release();
  // Block-compressed levels lock on whole blocks.
  Texture* dxt = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, kFmtDxt1, kPoolManaged, &dxt), kOk);
  const Rect block{4, 4, 8, 8}, split{2, 0, 8, 4};
  ASSERT_EQ(dxt->LockRect(0, &l, &block, 0), kOk);
  // DXT1 packs 4x4 pixels into 8 bytes, so a row of the 8-wide level holds two blocks.
  EXPECT_EQ(l.Pitch, 16);  // two blocks of 8 bytes to a row
  dxt->UnlockRect(0);
  // Left edge 2 does not fall on a 4-pixel block boundary.
  EXPECT_EQ(dxt->LockRect(0, &l, &split, 0), kErrInvalidCall);
  dxt->Release();
}

TEST_F(RecordingDeviceTest, DrawsBelongInsideAScene) {
  // The device is opened so that its next two presents fail.
  Open({.failPresents = 2});
  const float vertices[3][5] = {};
  EXPECT_EQ(device_->DrawPrimitiveUP(kPrimTriangleList, 1, vertices, 20), kErrInvalidCall);
  ASSERT_EQ(device_->BeginScene(), kOk);
  EXPECT_EQ(device_->BeginScene(), kErrInvalidCall);
  EXPECT_EQ(device_->DrawPrimitiveUP(kPrimTriangleList, 1, vertices, 20), kOk);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr), kErrInvalidCall);
  ASSERT_EQ(device_->EndScene(), kOk);
  EXPECT_EQ(device_->EndScene(), kErrInvalidCall);
  // The four refused calls above are each recorded as a fault: the draw outside a scene, the
  // second BeginScene, the present inside the scene, and the second EndScene.
  EXPECT_EQ(rec_->Faults().size(), 4u);
  // The next two presents fail as a lost device does; the third goes through.
  SwapChain* chain = nullptr;
  ASSERT_EQ(device_->GetSwapChain(0, &chain), kOk);
  // The device's present and the swap chain's present draw on the same count of failures.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr), kErrDeviceLost);
  EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, 0), kErrDeviceLost);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr), kOk);
  // An index past the vertices handed over is noticed.
  const uint16_t indices[3] = {0, 1, 3};
  device_->BeginScene();
  // Three vertices allow indices 0 to 2, so index 3 is refused and recorded as the fifth fault.
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kPrimTriangleList, 0, 3, 1, indices, kFmtIndex16, vertices, 20),
            kErrInvalidCall);
  device_->EndScene();
  EXPECT_EQ(rec_->Faults().size(), 5u);
}

TEST_F(RecordingDeviceTest, CallsRecordTheirArgumentsAndTheBytesTheyHandOver) {
  Open();
  // Drops the calls Open made, so that the indices below start at CreateTexture.
  rec_->ClearCalls();
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, kFmtA8R8G8B8, kPoolManaged, &t), kOk);
  const float matrix[16] = {1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 0, 5.0f, 6.0f, 7.0f, 1.0f};
  device_->SetTransform(kTransformWorld, matrix);
  device_->SetTexture(1, t);
  device_->SetTexture(1, nullptr);
  device_->SetRenderState(kRsFogStart, 0x3F800000);
  const Rect src{1, 2, 3, 4};
  device_->Present(&src, nullptr, nullptr);
  device_->BeginScene();
  const uint8_t vertices[2 * 12] = {1, 2, 3};
  device_->DrawPrimitiveUP(kPrimLineList, 1, vertices, 12);
  device_->EndScene();

  const std::vector<RecordedCall>& calls = rec_->Calls();
  // CreateTexture, SetTransform, two SetTexture calls, SetRenderState, Present, BeginScene,
  // DrawPrimitiveUP and EndScene.
  ASSERT_EQ(calls.size(), 9u);
  // 0 stands for a null texture in the arguments, as calls[3] shows, so a real object's id must
  // differ from it.
  const int id = rec_->IdOf(t);
  EXPECT_NE(id, 0);
  EXPECT_EQ(calls[0].op, "CreateTexture");
  EXPECT_EQ(calls[0].args, (std::vector<int64_t>{8, 8, 1, 0, kFmtA8R8G8B8, kPoolManaged}));
  EXPECT_EQ(calls[1].args, (std::vector<int64_t>{kTransformWorld}));
  // The matrix travels as bytes: 16 floats of 4 bytes each.
  ASSERT_EQ(calls[1].data.size(), 64u);
  EXPECT_EQ(std::memcmp(calls[1].data.data(), matrix, 64), 0);
  EXPECT_EQ(calls[2].args, (std::vector<int64_t>{1, id}));
  EXPECT_EQ(calls[3].args, (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(calls[4].args, (std::vector<int64_t>{kRsFogStart, 0x3F800000}));
  EXPECT_EQ(calls[5].op, "Present");
  EXPECT_EQ(calls[5].args, (std::vector<int64_t>{1, 2, 3, 4}));  // the null destination gives nothing
  EXPECT_EQ(calls[7].op, "DrawPrimitiveUP");
  EXPECT_EQ(calls[7].args, (std::vector<int64_t>{kPrimLineList, 1, 12}));
  // One line is two vertices of 12 bytes, so 24 bytes are recorded. The zeros after the first
  // three values are copied as well.
  EXPECT_EQ(calls[7].data, std::vector<uint8_t>(vertices, vertices + 24));
  t->Release();
  // Release is recorded with the id the texture was given when it was created.
  EXPECT_EQ(rec_->CallsOf("Release").back().args, (std::vector<int64_t>{id}));
}

TEST_F(RecordingDeviceTest, OptionsShapeTheAdapterAndItsChecks) {
  // Modes must be scripted before the adapter is opened so that it reports them.
  backend_->SetModes({{640, 480, 16, 60}, {800, 600, 16, 60}, {640, 480, 32, 60}});
  RecordingOptions o;
  o.refusedFormats = {kFmtA4R4G4B4, kFmtD16};
  o.noBlendOperation = true;
  o.squareTexturesOnly = true;
  o.shaderVersion = 0x200;
  o.maxTextureSize = 256;
  o.refuseHardwareDevice = true;
  UseRecordingDevice(o);
  adapter_ = OpenAdapter();
  ASSERT_NE(adapter_, nullptr);
  DisplayModeDesc desktop{};
  ASSERT_EQ(adapter_->GetAdapterDisplayMode(kDefaultAdapter, &desktop), kOk);
  EXPECT_EQ(desktop.Format, kFmtX8R8G8B8);  // the scripted desktop is 32-bit
  // Only the two 16-bit modes count for R5G6B5, and X1R5G5B5 is offered none.
  EXPECT_EQ(adapter_->GetAdapterModeCount(kDefaultAdapter, kFmtR5G6B5), 2u);
  EXPECT_EQ(adapter_->GetAdapterModeCount(kDefaultAdapter, kFmtX1R5G5B5), 0u);
  Caps caps{};
  ASSERT_EQ(adapter_->GetDeviceCaps(kDefaultAdapter, kDeviceHal, &caps), kOk);
  // The option value 0x200 shows up as version 2.0 for both shader kinds.
  EXPECT_EQ(caps.VertexShaderVersion, VertexShaderVersion(2, 0));
  EXPECT_EQ(caps.PixelShaderVersion, PixelShaderVersion(2, 0));
  EXPECT_EQ(caps.PrimitiveMiscCaps & kPrimitiveMiscBlendOp, 0u);
  EXPECT_NE(caps.TextureCaps & kTextureCapsSquareOnly, 0u);
  EXPECT_EQ(caps.MaxTextureWidth, 256u);

  struct Check {
    uint32_t usage, format;
    int32_t result;
  } checks[] = {
      {0, kFmtA4R4G4B4, kErrNotAvailable}, {0, kFmtA8R8G8B8, kOk},
      {0, kFmtDxt3, kOk},                  {kUsageRenderTarget, kFmtDxt3, kErrNotAvailable},
      {0, 999, kErrNotAvailable},
  };
  // A refused format, a block format used as a render target, and an unknown format number each
  // give kErrNotAvailable.
  for (const Check& c : checks) {
    EXPECT_EQ(adapter_->CheckDeviceFormat(kDefaultAdapter, kDeviceHal, kFmtX8R8G8B8, c.usage, kResourceTexture,
                                          c.format),
              c.result)
        << c.format;
  }
  EXPECT_EQ(adapter_->CheckDepthStencilMatch(kDefaultAdapter, kDeviceHal, kFmtR5G6B5, kFmtR5G6B5, kFmtD16),
            kErrNotAvailable);
  EXPECT_EQ(adapter_->CheckDepthStencilMatch(kDefaultAdapter, kDeviceHal, kFmtR5G6B5, kFmtR5G6B5, kFmtD24X8), kOk);

  PresentParameters p{64, 64, kFmtR5G6B5, 1, 0, 0, kSwapEffectCopy, nullptr, 1, 0, 0, 0, 0, 0};
  // The hardware refusal turns down mixed vertex processing, while software vertex processing is
  // still accepted.
  EXPECT_EQ(adapter_->CreateDevice(kDefaultAdapter, kDeviceHal, nullptr, kCreateMixedVertexProcessing, &p, &device_),
            kErrNotAvailable);
  ASSERT_EQ(adapter_->CreateDevice(kDefaultAdapter, kDeviceHal, nullptr, kCreateSoftwareVertexProcessing, &p, &device_),
            kOk);
  Texture* t = nullptr;
  // The sizes differ, which the square-only option forbids. The next call passes 512, above the
  // 256 limit.
  EXPECT_EQ(device_->CreateTexture(256, 128, 1, 0, kFmtA8R8G8B8, kPoolManaged, &t), kErrInvalidCall);  // not square
  EXPECT_EQ(device_->CreateTexture(512, 512, 1, 0, kFmtA8R8G8B8, kPoolManaged, &t), kErrInvalidCall);  // too large
  EXPECT_EQ(device_->CreateTexture(256, 256, 1, 0, kFmtA4R4G4B4, kPoolManaged, &t), kErrNotAvailable);
  ASSERT_EQ(device_->CreateTexture(256, 256, 1, 0, kFmtA8R8G8B8, kPoolManaged, &t), kOk);
  t->Release();
}

TEST_F(RecordingDeviceTest, ReleasesAreCountedAndMisuseAfterThemIsAFault) {
  Open();
  // Counts every object still alive, here the adapter and the device.
  EXPECT_EQ(rec_->LiveObjects(), 2);  // the adapter and the device
  Texture* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, kFmtX8R8G8B8, kPoolManaged, &t), kOk);
  Surface* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(1, &level), kOk);
  // The count of 3 is the adapter, the device and the texture. The level still locks afterwards
  // because its texture holds it.
  level->Release();  // the level belongs to its texture: letting go of it frees nothing
  EXPECT_EQ(rec_->LiveObjects(), 3);
  LockedRect l{};
  ASSERT_EQ(level->LockRect(&l, nullptr, 0), kOk);
  level->UnlockRect();
  t->Release();
  // Releasing the texture frees its levels with it.
  EXPECT_EQ(rec_->LiveObjects(), 2);
  EXPECT_TRUE(rec_->Faults().empty());
  EXPECT_EQ(level->LockRect(&l, nullptr, 0), kErrInvalidCall);
  // A second release of an object already freed is the second fault, after the lock above.
  t->Release();
  ASSERT_EQ(rec_->Faults().size(), 2u);
  device_->Release();
  // Nulled so that TearDown does not release them again.
  device_ = nullptr;
  adapter_->Release();
  adapter_ = nullptr;
  EXPECT_EQ(rec_->LiveObjects(), 0);
  // Recording off: the objects work and nothing is written down.
  RecordingOptions quiet;
  quiet.record = false;
  Open(quiet);
  EXPECT_TRUE(GetRecordingDevice()->Calls().empty());
}

TEST_F(RecordingDeviceTest, TheGlDeviceOffersNoAdapterYet) {
  UseGlDevice();
  EXPECT_EQ(OpenAdapter(), nullptr);
  UseRecordingDevice();
  Adapter* first = OpenAdapter();
  RecordingDevice* firstRecording = GetRecordingDevice();
  Adapter* second = OpenAdapter();
  // Only the pointers are compared. Each OpenAdapter starts a new recording device.
  EXPECT_NE(GetRecordingDevice(), firstRecording);  // each start-up has its own
  first->Release();
  second->Release();
}

}  // namespace
