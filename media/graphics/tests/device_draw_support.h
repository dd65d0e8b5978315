// A fixture for the tests of the device path through the draw API: the library started
// on the scripted window backend with the manual clock and the recording device (window
// mode, 640 x 480 on a 32-bit desktop, the back screen as the target). The vertices a
// draw appends are read from the device's recorded draw calls after a flush; graphs are
// made from 32-bit patterns whose every pixel differs. The recording device must have
// seen no misuse and be given back whole. Library start and end leave window state
// behind, so the tests run in programs of their own (tests/standalone).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/core/tests/support/scripted_library.h"
#include "media/graphics/blend_state.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/screen_readback.h"
#include "media/graphics/vertex_batch.h"
#include "media/platform/recording_device.h"

namespace devicedraw {

namespace gfx = plat::gfx;

class DeviceDrawTest : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    ScriptedLibraryTest::SetUp();
    BeforeStart();
    Start(Options());
  }
  void TearDown() override {
    UnlockBackBuffer();
    ScriptedLibraryTest::TearDown();
    if (gfx::RecordingDevice* rec = gfx::GetRecordingDevice()) {
      EXPECT_EQ(rec->LiveObjects(), 0) << "the device was not given back whole";
      for (const std::string& fault : rec->Faults()) ADD_FAILURE() << fault;
    }
    gfx::UseGlDevice();
    SetVBlankWaitOnPresent(1);
    g_screenSettings.ColorDepth = 0;
    g_screenSettings.Width = g_screenSettings.Height = 0;
  }
  // The recording device's options of the test, and what it sets before the start.
  virtual gfx::RecordingOptions Options() { return {}; }
  virtual void BeforeStart() {}

  void Start(const gfx::RecordingOptions& options) {
    gfx::UseRecordingDevice(options);
    ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(Log());
    ASSERT_EQ(GetRenderingPathInUse(), 1);
    ASSERT_EQ(SetDrawTarget(-2), 0);
    FlushVertexBatch();
    presentsAtStart_ = Count("Present");
    Rec().ClearCalls();
  }
  size_t presentsAtStart_ = 0;

 public:
  static gfx::RecordingDevice& Rec() { return *gfx::GetRecordingDevice(); }

  static std::vector<std::string> Ops() {
    std::vector<std::string> ops;
    for (const gfx::RecordedCall& c : Rec().Calls()) ops.push_back(c.op);
    return ops;
  }
  static size_t Count(const std::string& op) { return Rec().CallsOf(op).size(); }

  // The vertices of the last DrawPrimitiveUP, after the batch is flushed.
  template <typename Vertex>
  static std::vector<Vertex> Drawn() {
    FlushVertexBatch();
    const std::vector<gfx::RecordedCall> draws = Rec().CallsOf("DrawPrimitiveUP");
    std::vector<Vertex> out;
    if (draws.empty()) return out;
    const std::vector<uint8_t>& bytes = draws.back().data;
    out.resize(bytes.size() / sizeof(Vertex));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
    return out;
  }
  static std::vector<TexturedVertex> DrawnTextured() { return Drawn<TexturedVertex>(); }
  static std::vector<ColorVertex> DrawnColor() { return Drawn<ColorVertex>(); }

  // The colour of pattern pixel (x, y), opaque.
  static uint32_t PatternArgb(int x, int y) {
    return 0xFF000000u | (static_cast<uint32_t>(x * 8 & 0xF8) << 16) | (static_cast<uint32_t>(y * 4 & 0xFC) << 8) |
           0x88u;
  }
  // A 32-bit image of the pattern (with alpha when asked); released by the caller.
  static BaseImage PatternImage(int width, int height, bool alpha = false) {
    BaseImage image{};
    if (alpha) {
      CreateBaseImageArgb32(width, height, &image);
    } else {
      CreateBaseImage32(width, height, &image);
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t v = PatternArgb(x, y);
        std::memcpy(image.Pixels + image.Pitch * y + 4 * x, &v, 4);
      }
    }
    return image;
  }
  static int MakePatternGraph(int width, int height, bool alpha = false) {
    BaseImage image = PatternImage(width, height, alpha);
    const int handle = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
    ReleaseBaseImage(&image);
    return handle;
  }
  static int MakeTargetGraph(int width, int height) {
    SetNewGraphRenderTarget(1);
    const int handle = MakeBlankGraph(width, height);
    SetNewGraphRenderTarget(0);
    return handle;
  }

  static GraphRecord& Record(int handle) { return *LookupGraphRecord(handle); }
  static gfx::Texture* TextureOf(int handle, size_t entry = 0) {
    return static_cast<gfx::Texture*>(Record(handle).DrawPieces.at(entry).Piece->Texture);
  }
  // The 32-bit texel (x, y) of a graph's first texture, read through its lock.
  static uint32_t Texel(int handle, int x, int y) {
    gfx::LockedRect locked{};
    gfx::Texture* texture = TextureOf(handle);
    if (texture->LockRect(0, &locked, nullptr, gfx::kLockReadOnly) != gfx::kOk) return 0xDEADBEEFu;
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(locked.Bits) + locked.Pitch * y + 4 * x, 4);
    texture->UnlockRect(0);
    return v;
  }
  // The pixel (x, y) of the draw target as the device holds it.
  static uint32_t TargetPixel(int x, int y) {
    BaseImage image{};
    const QzRect one{x, y, x + 1, y + 1};
    if (LockBackBuffer(&one, &image) != 0) return 0xDEADBEEFu;
    uint32_t v = 0;
    std::memcpy(&v, image.Pixels, image.Format.BytesPerPixel);
    UnlockBackBuffer();
    return v;
  }
};

}  // namespace devicedraw
