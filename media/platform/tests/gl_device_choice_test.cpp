// What counts as a hardware GL device: renderer strings of the software rasterizers
// against those of real GPUs, and the switch that lets GL draw all the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/platform/gl_device.h"

namespace {

using plat::gfx::IsSoftwareRasterizer;

TEST(GlDeviceChoice, SoftwareRasterizersAreNoHardwareDevice) {
  struct Case {
    const char* vendor;
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"VMware, Inc.", "softpipe", true},
      {"Mesa Project", "Software Rasterizer", true},
      {"Mesa/X.org", "Mesa DRI swrast", true},
      {"Intel Corporation", "SWR (LLVM 6.0, 256 bits)", true},
      {"Mesa", "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},  // zink over a software Vulkan
      // GPUs, whose strings may name LLVM (the shader compiler) all the same.
      {"AMD", "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"Intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA Corporation", "NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
      {"Mesa", "virgl (Intel(R) UHD Graphics 620)", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSoftwareRasterizer(c.vendor, c.renderer), c.software) << c.vendor << " / " << c.renderer;
  }
}

// QZ_GL_SOFTWARE=1 asks for GL windows on any machine; otherwise only a machine with a
// GPU device node gets them.
TEST(GlDeviceChoice, TheSwitchAsksForGlWhereNoGpuIs) {
  const char* old = std::getenv("QZ_GL_SOFTWARE");
  const std::string kept = old != nullptr ? old : "";
  for (const char* value : {"1", "0", "yes", ""}) {
    SCOPED_TRACE(value);
    setenv("QZ_GL_SOFTWARE", value, 1);
    const bool on = std::string(value) == "1";
    EXPECT_EQ(plat::gfx::SoftwareRasterizerAllowed(), on);
    EXPECT_EQ(plat::gfx::GlWindowWanted(), on || plat::gfx::HardwareGlPossible());
  }
  unsetenv("QZ_GL_SOFTWARE");
  EXPECT_EQ(plat::gfx::GlWindowWanted(), plat::gfx::HardwareGlPossible());
  if (old != nullptr) setenv("QZ_GL_SOFTWARE", kept.c_str(), 1);
}

}  // namespace
