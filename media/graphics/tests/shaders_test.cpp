// The shader pack (its header walk, the built-in pack, damaged packs), the vertex
// declarations, and the transform and colour helpers of the device draws.
#include "media/graphics/shaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/core/memory.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/platform/recording_device.h"
#include "media/platform/window_backend.h"
#include "testing/log_capture.h"
#include "tools/archive_writer.h"

namespace {

namespace gfx = plat::gfx;
using Bytes = std::vector<uint8_t>;

// A pack whose header gives the sizes of the listed slots (vertex slots first, then the
// pixel slots numbered on from 98,304), followed by `blobBytes` bytes of code.
Bytes PackWith(std::initializer_list<std::pair<int, uint16_t>> sizes, size_t blobBytes) {
  // The header is a table of 16-bit sizes, two bytes per slot. Zero-filling it means every slot
  // not listed has size 0.
  Bytes pack(kShaderPackHeaderSize + blobBytes, 0);
  for (const auto& [slot, size] : sizes) {
    // The size is stored low byte first. For example, size 0x1234 in slot 7 puts 0x34 at byte 14
    // and 0x12 at byte 15.
    pack[2 * slot] = static_cast<uint8_t>(size);
    pack[2 * slot + 1] = static_cast<uint8_t>(size >> 8);
  }
  // The code bytes count 1, 2, 3 and so on, wrapping at 256, so a byte's value shows where in the
  // code it lies. The load test reads 1 at the first byte and 40 at the fortieth.
  for (size_t i = 0; i < blobBytes; ++i) pack[kShaderPackHeaderSize + i] = static_cast<uint8_t>(i + 1);
  return pack;
}

// The compressed archive image that carries a pack, as the program carries its own.
Bytes ArchiveImageWith(const std::string& name, const Bytes& pack) {
  qzarc::ArchiveBuilder builder;
  // The archive holds this one file. Its contents are the pack bytes, copied as they are.
  EXPECT_TRUE(builder.AddFile(name, std::string(pack.begin(), pack.end())));
  Bytes archive;
  std::string error;
  EXPECT_TRUE(builder.Build({4, true, "", false}, archive, error)) << error;
  // The whole archive is compressed into a single block, which is the form LoadShaderPackFrom is
  // given.
  return qzarc::CompressBlock(archive.data(), archive.size());
}

// These are the output tables for WalkShaderPack, with one code pointer per vertex slot and per
// pixel slot. They are shared across the cases of the walk test.
std::vector<const uint8_t*> vertexCode(kVertexShaderSlots), pixelCode(kPixelShaderSlots);

// Counts the non-null pointers in both tables, which is the number of blobs the last walk
// recorded.
int CountCode() {
  int n = 0;
  for (const uint8_t* p : vertexCode) n += p != nullptr;
  for (const uint8_t* p : pixelCode) n += p != nullptr;
  return n;
}

TEST(ShaderPackTest, TheHeaderWalkKeepsEveryBlobInsideThePack) {
  constexpr int kPixel = kVertexShaderSlots;  // the first pixel slot in header order
  // Checking the cases: for "two blobs", 3 + 2 = 5 bytes fit the 5 given. For "one byte past", 3 +
  // 3 = 6 do not. For the last-byte case, 1 + 0xFFFF = 0x10000 fits exactly. A refused pack must
  // leave 0 pointers, so the walk records nothing from a pack it rejects.
  struct Case {
    const char* what;
    Bytes pack;
    bool accepted;
    int blobs;
  } cases[] = {
      {"shorter than the header", Bytes(kShaderPackHeaderSize - 1, 0), false, 0},
      {"all sizes 0", PackWith({}, 0), true, 0},
      {"two blobs", PackWith({{7, 3}, {kPixel + 2, 2}}, 5), true, 2},
      {"blobs ending on the last byte", PackWith({{0, 1}, {kPixel + kPixelShaderSlots - 1, 0xFFFF}}, 0x10000), true, 2},
      {"a blob one byte past the end", PackWith({{7, 3}, {kPixel + 2, 3}}, 5), false, 0},
      {"a size past everything", PackWith({{kTestVertexShaderSlot, 0xFFFF}}, 100), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(vertexCode.begin(), vertexCode.end(), c.pack.data());  // stale pointers must go
    EXPECT_EQ(WalkShaderPack(c.pack.data(), c.pack.size(), vertexCode.data(), pixelCode.data()), c.accepted);
    // The vertex table started each case full of non-null pointers, so this count also shows that
    // the walk clears every slot that gets no blob.
    EXPECT_EQ(CountCode(), c.blobs);
  }
  const Bytes two = PackWith({{7, 3}, {kPixel + 2, 2}}, 5);
  ASSERT_TRUE(WalkShaderPack(two.data(), two.size(), vertexCode.data(), pixelCode.data()));
  // The blobs lie back to back in header order, vertex slots before pixel slots. Vertex slot 7's 3
  // bytes start right after the header, and pixel slot 2 starts 3 bytes later.
  EXPECT_EQ(vertexCode[7], two.data() + kShaderPackHeaderSize);
  EXPECT_EQ(pixelCode[2], two.data() + kShaderPackHeaderSize + 3);
}

// SetUp records how many tracked blocks are live. TearDown closes the pack and requires that count
// again, so every load path, whether it succeeds or fails, must free what it allocated.
class ShaderPackLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = GetTrackedLiveCount(); }
  void TearDown() override {
    CloseShaderPack();
    EXPECT_EQ(IsShaderPackLoaded(), 0);
    EXPECT_EQ(GetTrackedLiveCount(), live_) << "the pack's blocks were not all freed";
  }
  // Captures the log for the test that looks for the damaged-pack line.
  qztest::ScopedLogCapture log_;
  int live_ = 0;
};

TEST_F(ShaderPackLoadTest, TheBuiltInPackHoldsTheTestPairAndNothingElse) {
  ASSERT_EQ(LoadShaderPack(), 1);
  EXPECT_EQ(LoadShaderPack(), 1) << "once in memory it stays";
  uint32_t size = 0;
  // The size comes back through the out-parameter. Passing nullptr for it is accepted, as the slot
  // count below does.
  const uint8_t* vertex = VertexShaderCode(kTestVertexShaderSlot, &size);
  ASSERT_NE(vertex, nullptr);
  ASSERT_GT(size, 1u);
  EXPECT_EQ(vertex[size - 1], 0) << "the text ends in a NUL";
  // strlen equal to size - 1 means the text has no earlier NUL, so the size includes the
  // terminator.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(vertex)), size - 1);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(vertex)).find("gl_Position"), std::string::npos);
  const uint8_t* pixel = PixelShaderCode(kTestPixelShaderSlot, &size);
  ASSERT_NE(pixel, nullptr);
  EXPECT_EQ(pixel[size - 1], 0);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(pixel)).find("gl_FragColor"), std::string::npos);
  int slots = 0;
  for (int s = 0; s < kVertexShaderSlots; ++s) slots += VertexShaderCode(s, nullptr) != nullptr;
  for (int s = 0; s < kPixelShaderSlots; ++s) slots += PixelShaderCode(s, nullptr) != nullptr;
  EXPECT_EQ(slots, 2);
  // A slot index one past the last gives no code and sets the size to 0.
  EXPECT_EQ(VertexShaderCode(kVertexShaderSlots, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(ShaderPackLoadTest, ADamagedOrMissingPackIsRefusedWhole) {
  struct Case {
    const char* what;
    Bytes image;
    bool logged;  // the damaged-pack line
  } cases[] = {
      {"nothing", {}, false},
      {"not a compressed block", Bytes(64, 0xA5), false},
      {"another file", ArchiveImageWith("Other.bin", PackWith({}, 0)), false},
      {"a pack cut inside its header", ArchiveImageWith(kShaderPackName, Bytes(1000, 0)), true},
      {"a blob past the end", ArchiveImageWith(kShaderPackName, PackWith({{kTestVertexShaderSlot, 40}}, 39)), true},
  };
  // Only the last two cases reach the pack file and then fail the header walk, and only they log
  // the line. Missing input, a block that does not decompress and an archive without the pack fail
  // quietly. The 1000 zero bytes fall short of the header, and the second damaged pack claims 40
  // bytes but holds 39.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadShaderPackFrom(c.image.data(), c.image.size()), 0);
    EXPECT_EQ(IsShaderPackLoaded(), 0);
    EXPECT_EQ(VertexShaderCode(kTestVertexShaderSlot, nullptr), nullptr);
    // The leak check runs for each case, so a load that fails partway must still free its
    // decompressed buffer.
    EXPECT_EQ(GetTrackedLiveCount(), live_);
    EXPECT_EQ(log_.Contents().find("シェーダーパックの内容が壊れています") != std::string::npos, c.logged);
  }
  // A sound pack of our own making loads, and its code lies where its header says.
  const Bytes image = ArchiveImageWith(kShaderPackName, PackWith({{kTestVertexShaderSlot, 40}}, 40));
  ASSERT_EQ(LoadShaderPackFrom(image.data(), image.size()), 1);
  uint32_t size = 0;
  const uint8_t* code = VertexShaderCode(kTestVertexShaderSlot, &size);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(size, 40u);
  // The bytes PackWith wrote count from 1, so the first and last of the 40 bytes show that the
  // code starts right after the header.
  EXPECT_EQ(code[0], 1);
  EXPECT_EQ(code[39], 40);
}

// A recording device set up as the start-up's device, without the start-up.
class DeviceHelpersTest : public ::testing::Test {
 protected:
  // The device is created into g_deviceObjects.Device, the global that the helpers under test
  // call. The recorder is then emptied, so each test sees only its own calls.
  void SetUp() override {
    plat::ResetMessageLayerForTests();
    plat::UseScriptedWindowBackend().Reset();
    gfx::UseRecordingDevice();
    adapter_ = gfx::OpenAdapter();
    gfx::PresentParameters p{64, 64, gfx::kFmtX8R8G8B8, 1, 0, 0, gfx::kSwapEffectCopy, nullptr, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(adapter_->CreateDevice(0, gfx::kDeviceHal, nullptr, gfx::kCreateSoftwareVertexProcessing, &p,
                                     &g_deviceObjects.Device),
              gfx::kOk);
    rec_ = gfx::GetRecordingDevice();
    rec_->ClearCalls();
  }
  // Declarations and shader objects are released before the device, so that the recorder can
  // report zero live objects. The GL device and a default state cache are then put back for later
  // tests.
  void TearDown() override {
    ReleaseVertexDeclarations();
    ReleaseShaderObjects();
    g_deviceObjects.Device->Release();
    g_deviceObjects.Device = nullptr;
    adapter_->Release();
    EXPECT_EQ(rec_->LiveObjects(), 0);
    EXPECT_TRUE(rec_->Faults().empty());
    gfx::UseGlDevice();
    g_deviceStateCache = DeviceStateCache{};
    plat::ResetMessageLayerForTests();
  }
  gfx::Adapter* adapter_ = nullptr;
  gfx::RecordingDevice* rec_ = nullptr;
};

// A comparable view of one declaration element, keeping only the fields that differ between
// layouts.
struct Element {
  uint16_t offset;
  uint8_t type, usage, index;
  bool operator==(const Element&) const = default;
};

// Reads the recorded call's data as an array of VertexElement up to the element whose Stream is
// 0xFF, the end marker. Every element before it must be on stream 0 and use the default method.
std::vector<Element> ElementsOf(const gfx::RecordedCall& call) {
  std::vector<Element> out;
  for (size_t at = 0; at + sizeof(gfx::VertexElement) <= call.data.size(); at += sizeof(gfx::VertexElement)) {
    gfx::VertexElement e;
    std::memcpy(&e, call.data.data() + at, sizeof e);
    if (e.Stream == 0xFF) break;
    EXPECT_EQ(e.Stream, 0);
    EXPECT_EQ(e.Method, gfx::kDeclMethodDefault);
    out.push_back({e.Offset, e.Type, e.Usage, e.UsageIndex});
  }
  return out;
}

// The count is 55 = 6 layouts x 9 texture-coordinate counts (0 to 8), plus the separate
// declaration at index 54.
TEST_F(DeviceHelpersTest, TheFiftyFiveDeclarations) {
  using gfx::kDeclColor, gfx::kDeclFloat2, gfx::kDeclFloat3, gfx::kDeclFloat4, gfx::kDeclUbyte4;
  constexpr uint8_t P = gfx::kUsagePosition, N = gfx::kUsageNormal, C = gfx::kUsageColor, I = gfx::kUsageBlendIndices,
                    W = gfx::kUsageBlendWeight, T = gfx::kUsageTexCoord;
  // The six layouts, each with its vertex size, before the texture coordinates.
  struct Layout {
    std::vector<Element> elements;
    uint16_t size;
  } layouts[6] = {
      {{{0, kDeclFloat3, P, 0}, {12, kDeclFloat3, N, 0}, {24, kDeclColor, C, 0}, {28, kDeclColor, C, 1}}, 32},
      {{{0, kDeclFloat3, P, 0},
        {12, kDeclUbyte4, I, 0},
        {16, kDeclFloat4, W, 0},
        {32, kDeclFloat3, N, 0},
        {44, kDeclColor, C, 0},
        {48, kDeclColor, C, 1}},
       52},
      {{{0, kDeclFloat3, P, 0},
        {12, kDeclUbyte4, I, 0},
        {16, kDeclUbyte4, I, 1},
        {20, kDeclFloat4, W, 0},
        {36, kDeclFloat4, W, 1},
        {52, kDeclFloat3, N, 0},
        {64, kDeclColor, C, 0},
        {68, kDeclColor, C, 1}},
       72},
      {{{0, kDeclFloat3, P, 0},
        {12, kDeclFloat3, N, 0},
        {24, kDeclFloat3, N, 1},
        {36, kDeclFloat3, N, 2},
        {48, kDeclColor, C, 0},
        {52, kDeclColor, C, 1}},
       56},
      {{{0, kDeclFloat3, P, 0},
        {12, kDeclUbyte4, I, 0},
        {16, kDeclFloat4, W, 0},
        {32, kDeclFloat3, N, 0},
        {44, kDeclFloat3, N, 1},
        {56, kDeclFloat3, N, 2},
        {68, kDeclColor, C, 0},
        {72, kDeclColor, C, 1}},
       76},
      {{{0, kDeclFloat3, P, 0},
        {12, kDeclUbyte4, I, 0},
        {16, kDeclUbyte4, I, 1},
        {20, kDeclFloat4, W, 0},
        {36, kDeclFloat4, W, 1},
        {52, kDeclFloat3, N, 0},
        {64, kDeclFloat3, N, 1},
        {76, kDeclFloat3, N, 2},
        {88, kDeclColor, C, 0},
        {92, kDeclColor, C, 1}},
       96},
  };
  ASSERT_EQ(BuildVertexDeclarations(), 0);
  const std::vector<gfx::RecordedCall> made = rec_->CallsOf("CreateVertexDeclaration");
  ASSERT_EQ(made.size(), 55u);
  for (int layout = 0; layout < 6; ++layout) {
    for (int n = 0; n <= 8; ++n) {
      // Layouts 0 to 2 have one normal and layouts 3 to 5 have three, which gives g. Within each
      // group, k is the number of blend-index and blend-weight sets, 0, 1 or 2.
      SCOPED_TRACE(testing::Message() << "g " << layout / 3 << " k " << layout % 3 << " n " << n);
      std::vector<Element> expected = layouts[layout].elements;
      // Each coordinate set is a float4 following the layout's vertex size. For example, layout 0
      // with n = 2 adds coordinates at offsets 32 and 48.
      for (int i = 0; i < n; ++i) {
        expected.push_back(
            {static_cast<uint16_t>(layouts[layout].size + 16 * i), kDeclFloat4, T, static_cast<uint8_t>(i)});
      }
      // The declaration for a layout and a count is found at layout * 9 + n, both in the recorded
      // order and through VertexDeclarationAt.
      EXPECT_EQ(ElementsOf(made[layout * 9 + n]), expected);
      EXPECT_NE(VertexDeclarationAt(layout * 9 + n), nullptr);
    }
  }
  // The separate declaration: the second set of coordinates in bytes of its own.
  const std::vector<Element> separate{{0, kDeclFloat3, P, 0}, {12, kDeclFloat3, N, 0}, {24, kDeclColor, C, 0},
                                      {28, kDeclColor, C, 1}, {32, kDeclFloat2, T, 0}, {40, kDeclFloat2, T, 1}};
  EXPECT_EQ(ElementsOf(made[54]), separate);
  EXPECT_NE(SeparateVertexDeclaration(), nullptr);

  // A new build replaces them, unbinding the shaders first.
  rec_->ClearCalls();
  // A rebuild first sets the vertex and pixel shaders, then releases all 55 old declarations.
  ASSERT_EQ(BuildVertexDeclarations(), 0);
  EXPECT_EQ(rec_->Calls()[0].op, "SetVertexShader");
  EXPECT_EQ(rec_->Calls()[1].op, "SetPixelShader");
  EXPECT_EQ(rec_->CallsOf("Release").size(), 55u);
}

TEST_F(DeviceHelpersTest, LightingGoesThroughItsCopyAndTheWorldTransformStraightThrough) {
  EXPECT_EQ(SetLightingState(0), 0) << "the copy starts at 0";
  EXPECT_EQ(SetLightingState(1), 0);
  EXPECT_EQ(SetLightingEnable(1), 0);
  // Force makes the helper send a value that its copy already holds.
  g_deviceStateCache.Force = 1;
  EXPECT_EQ(SetLightingState(1), 0);
  const std::vector<gfx::RecordedCall> states = rec_->CallsOf("SetRenderState");
  // There are two lighting render states in all, and the first is the change to 1.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].args, (std::vector<int64_t>{gfx::kRsLighting, 1}));
  QzMatrix m{};
  m.m[12] = 3.0f;
  // Sending the same matrix twice still reaches the device both times.
  SetDeviceWorldTransform(&m);
  SetDeviceWorldTransform(&m);
  EXPECT_EQ(rec_->CallsOf("SetTransform").size(), 2u) << "not cached";
}

TEST(DeviceDrawHelpersTest, TransformsAndDiffuseColour) {
  QzMatrix translation{};
  // Ones at indices 0, 5, 10 and 15 form the identity. Indices 12 to 14 hold the translation.
  for (int i = 0; i < 4; ++i) translation.m[i * 5] = 1.0f;
  translation.m[12] = 10.0f;
  translation.m[13] = -2.0f;
  translation.m[14] = 0.5f;
  const QzVector x{1.0f, 0.0f, 0.0f};
  QzVector out{};
  // A direction ignores the translation row, while a point adds it: (1, 0, 0) becomes (11, -2,
  // 0.5).
  TransformDirection(&out, &x, &translation);
  EXPECT_EQ(std::vector<float>({out.x, out.y, out.z}), std::vector<float>({1.0f, 0.0f, 0.0f}));
  TransformPoint(&out, &x, &translation);
  EXPECT_EQ(std::vector<float>({out.x, out.y, out.z}), std::vector<float>({11.0f, -2.0f, 0.5f}));
  // A row vector: x' takes the first column.
  QzMatrix turn{};
  turn.m[1] = 1.0f;   // x -> y
  turn.m[4] = -1.0f;  // y -> -x
  turn.m[10] = 1.0f;
  const QzVector p{2.0f, 3.0f, 4.0f};
  // Worked through: x' = 2*0 + 3*(-1) + 4*0 = -3, y' = 2*1 = 2 and z' = 4*1 = 4.
  TransformPoint(&out, &p, &turn);
  EXPECT_EQ(std::vector<float>({out.x, out.y, out.z}), std::vector<float>({-3.0f, 2.0f, 4.0f}));

  // The cases write the global draw state, so it is saved here and put back at the end.
  const DrawState saved = g_drawState;
  struct Case {
    int mode, param;
    // The packed value is the alpha byte above the 24-bit colour. In modes 1 and 3 the parameter
    // is the alpha (100 is 0x64), and mode 0 always uses 0xFF.
    uint32_t bright, packed;
  } cases[] = {
      {0, 100, 0xFF8000, 0xFFFF8000u},  // mode 0: opaque, whatever the parameter
      {1, 100, 0xFFFFFF, 0x64FFFFFFu},
      {3, 0, 0x000000, 0x00000000u},
  };
  for (const Case& c : cases) {
    g_drawState.BlendMode = c.mode;
    g_drawState.BlendParam = c.param;
    g_drawState.BrightColor = c.bright;
    EXPECT_EQ(PackDiffuseColor(), c.packed) << c.mode;
  }
  g_drawState = saved;
}

}  // namespace
