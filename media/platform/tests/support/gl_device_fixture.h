// A real SDL window with the GL device on it, for the GL device's own test programs:
// the adapter opened on the window (the test is skipped, loudly, when no context can be
// made), a device with a lockable back buffer, and helpers that read and write render
// targets through plain surfaces in system memory. QZ_GL_ES2=1 asks for OpenGL ES 2.0.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/gl_device.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace qztest {

using namespace plat::gfx;

inline constexpr int kClientWidth = 160, kClientHeight = 120;

inline bool WantEs2() {
  const char* v = std::getenv("QZ_GL_ES2");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

inline plat::LRESULT GlFixtureProc(plat::HWND w, plat::UINT m, plat::WPARAM wp, plat::LPARAM lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

class GlDeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    plat::UseSdlWindowBackend();
    className_ = "QzGlDevice-" + std::to_string(::getpid());
    plat::WindowClass wc;
    wc.proc = &GlFixtureProc;
    wc.name = className_;
    ASSERT_TRUE(plat::RegisterWindowClass(wc));
    window_ = plat::CreateWindowEx(0, className_.c_str(), "GL", plat::WS_POPUP | plat::WS_VISIBLE, 40, 30,
                                   kClientWidth, kClientHeight);
    ASSERT_NE(window_, nullptr);
    UseGlDevice({.es2 = WantEs2()});
    adapter_ = OpenAdapter(window_);
    if (adapter_ == nullptr) GTEST_SKIP() << "NO GL CONTEXT COULD BE MADE: " << GlContextFailure();
  }

  void TearDown() override {
    for (Surface* s : surfaces_) s->Release();
    for (Texture* t : textures_) t->Release();
    if (device_ != nullptr) device_->Release();
    if (adapter_ != nullptr) adapter_->Release();
    if (window_ != nullptr) plat::DestroyWindow(window_);
    plat::UnregisterWindowClass(className_.c_str());
    plat::DiscardStaleMessages();
    plat::UseManualClock(false);
    plat::SetDebugOutputEnabled(true);
  }

  void Open(uint32_t interval = kPresentIntervalImmediate, uint32_t width = 64, uint32_t height = 48) {
    PresentParameters p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = kFmtX8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = kSwapEffectCopy;
    p.DeviceWindow = window_;
    p.Windowed = 1;
    p.Flags = kPresentFlagLockableBackBuffer;
    p.PresentationInterval = interval;
    ASSERT_EQ(adapter_->CreateDevice(kDefaultAdapter, kDeviceHal, window_, kCreateSoftwareVertexProcessing, &p,
                                     &device_),
              kOk);
  }

  Surface* BackBuffer() {
    Surface* s = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, kBackBufferMono, &s), kOk);
    return s;
  }
  Surface* Keep(Surface* s) {
    surfaces_.push_back(s);
    return s;
  }
  Surface* Target(uint32_t w, uint32_t h, uint32_t format) {
    Surface* s = nullptr;
    EXPECT_EQ(device_->CreateRenderTarget(w, h, format, kMultisampleNone, 0, 0, &s), kOk);
    return Keep(s);
  }
  Surface* Memory(uint32_t w, uint32_t h, uint32_t format) {
    Surface* s = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(w, h, format, kPoolSystemMem, &s), kOk);
    return Keep(s);
  }

  // A render target's pixels as 0xAARRGGBB, through a plain surface in system memory.
  std::vector<uint32_t> Pixels(Surface* target) {
    SurfaceDesc d{};
    target->GetDesc(&d);
    Surface* copy = Memory(d.Width, d.Height, d.Format);
    EXPECT_EQ(device_->GetRenderTargetData(target, copy), kOk);
    LockedRect l{};
    std::vector<uint32_t> out(static_cast<size_t>(d.Width) * d.Height);
    EXPECT_EQ(copy->LockRect(&l, nullptr, kLockReadOnly), kOk);
    for (uint32_t y = 0; y < d.Height; ++y) std::memcpy(&out[y * d.Width], static_cast<uint8_t*>(l.Bits) + y * l.Pitch, d.Width * 4);
    copy->UnlockRect();
    return out;
  }

  // Puts 0xAARRGGBB pixels (rows of `width`) into a target through system memory.
  void Put(Surface* target, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, uint32_t format) {
    Surface* source = Memory(width, height, format);
    LockedRect l{};
    ASSERT_EQ(source->LockRect(&l, nullptr, 0), kOk);
    for (uint32_t y = 0; y < height; ++y) std::memcpy(static_cast<uint8_t*>(l.Bits) + y * l.Pitch, &argb[y * width], width * 4);
    source->UnlockRect();
    ASSERT_EQ(device_->UpdateSurface(source, nullptr, target, nullptr), kOk);
  }

  std::string className_;
  plat::HWND window_ = nullptr;
  Adapter* adapter_ = nullptr;
  Device* device_ = nullptr;
  std::vector<Surface*> surfaces_;
  std::vector<Texture*> textures_;
};

}  // namespace qztest
