// The blend-state machine on the recording device: the stage presets against their rules,
// every blend mode with every transparency kind, bright colour and modulation, the blend
// image's border, the user blocks, and the draw settings' re-assertion.
#include "media/graphics/blend_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/graphics/tests/device_state_fixture.h"

namespace {

using devicetest::DeviceModel;
using devicetest::DeviceStateTest;
namespace gfx = plat::gfx;

using BlendStateTest = DeviceStateTest;

// --- stage sets written out as text ---

std::string ArgName(int64_t a) {
  // The low four bits pick one of five argument names, and any value from 5 up prints "?"; when
  // the kTaComplement bits are set, "|COMPLEMENT" is appended, so DIFFUSE with it reads
  // "DIFFUSE|COMPLEMENT".
  static const char* const kNames[] = {"DIFFUSE", "CURRENT", "TEXTURE", "TFACTOR", "SPECULAR"};
  std::string name = (a & 0xF) < 5 ? kNames[a & 0xF] : "?";
  return (a & gfx::kTaComplement) ? name + "|COMPLEMENT" : name;
}

// Spells one operation the way PresetRules writes it. DISABLE takes no arguments, the two select
// operations show only the argument they pick, and the seven listed operations show both. Any
// other code prints "?", so an unexpected operation shows up in the comparison.
std::string OpText(int64_t op, int64_t a1, int64_t a2) {
  switch (op) {
    case gfx::kTopDisable:
      return "DISABLE";
    case gfx::kTopSelectArg1:
      return "SELECTARG1(" + ArgName(a1) + ")";
    case gfx::kTopSelectArg2:
      return "SELECTARG2(" + ArgName(a2) + ")";
    default: {
      static const std::pair<int64_t, const char*> kOps[] = {
          {gfx::kTopModulate, "MODULATE"},     {gfx::kTopModulate2x, "MODULATE2X"},
          {gfx::kTopModulate4x, "MODULATE4X"}, {gfx::kTopAdd, "ADD"},
          {gfx::kTopSubtract, "SUBTRACT"},     {gfx::kTopBlendDiffuseAlpha, "BLENDDIFFUSEALPHA"},
          {gfx::kTopBlendCurrentAlpha, "BLENDCURRENTALPHA"}};
      for (const auto& [code, name] : kOps) {
        if (code == op) return std::string(name) + "(" + ArgName(a1) + "," + ArgName(a2) + ")";
      }
      return "?";
    }
  }
}

// "stage [coordinate set] colour alpha" of each stage before the first disabled one.
std::vector<std::string> TextOfBlock(const BlendStateBlock& block) {
  std::vector<std::string> out;
  // Stops at the first stage whose colour operation is disabled, or after eight, so trailing
  // disabled stages never appear; the preset test checks those separately.
  for (int s = 0; s < 8 && block.Stages[s].ColorOp != gfx::kTopDisable; ++s) {
    const StageEntry& e = block.Stages[s];
    out.push_back(std::to_string(s) + " [" + std::to_string(e.TexCoordIndex) + "] " +
                  OpText(e.ColorOp, e.ColorArg1, e.ColorArg2) + " " + OpText(e.AlphaOp, e.AlphaArg1, e.AlphaArg2));
  }
  return out;
}

// Unlike TextOfBlock, this reads exactly the given number of stages from the device model without
// stopping at a disabled one, so the caller fixes the length. The rows use the same format, so the
// two vectors compare directly.
std::vector<std::string> TextOfDevice(const DeviceModel& m, int stages) {
  std::vector<std::string> out;
  for (uint32_t s = 0; s < uint32_t(stages); ++s) {
    out.push_back(std::to_string(s) + " [" + std::to_string(m.Stage(s, gfx::kTssTexCoordIndex)) + "] " +
                  OpText(m.Stage(s, gfx::kTssColorOp), m.Stage(s, gfx::kTssColorArg1), m.Stage(s, gfx::kTssColorArg2)) +
                  " " +
                  OpText(m.Stage(s, gfx::kTssAlphaOp), m.Stage(s, gfx::kTssAlphaArg1), m.Stage(s, gfx::kTssAlphaArg2)));
  }
  return out;
}

// The preset rules, evaluated for one preset number.
std::vector<std::string> PresetRules(int p) {
  // Decodes p = t + 3b + 6a + 12g + 24k. t is the transparency kind (0 none, 1 alpha channel, 2
  // colour key, as the mode test maps them), b multiplies alpha by diffuse, a multiplies colour by
  // diffuse, g selects the blend-image sets and k is the blend row's kind. Example: 23 = 2 + 3 + 6
  // + 12 gives t 2, b 1, a 1, g 1, k 0.
  const int t = p % 3, b = p / 3 % 2, a = p / 6 % 2, g = p / 12 % 2, k = p / 24;
  // The blend-image sets have no kind-1 variant, so those presets must be empty, with stage count
  // 0.
  if (g == 1 && k == 1) return {};
  // Without the blend image there is one stage on coordinate set 0. Kind 2 complements the
  // texture, a multiplies its colour by diffuse, transparency kind 0 takes diffuse alpha and the
  // others take texture alpha, times diffuse when b is set.
  if (g == 0) {
    const std::string tex = k == 2 ? "TEXTURE|COMPLEMENT" : "TEXTURE";
    const std::string colour = a ? "MODULATE(" + tex + ",DIFFUSE)" : "SELECTARG1(" + tex + ")";
    const std::string alpha =
        t == 0 ? "SELECTARG2(DIFFUSE)" : (b ? "MODULATE(TEXTURE,DIFFUSE)" : "SELECTARG1(TEXTURE)");
    std::vector<std::string> out{"0 [0] " + colour + " " + alpha};
    // Kind 1 adds a stage that blends the current colour toward the texture factor by the current
    // alpha and passes alpha through.
    if (k == 1) out.push_back("1 [1] BLENDCURRENTALPHA(CURRENT,TFACTOR) SELECTARG1(CURRENT)");
    return out;
  }
  // With the blend image, stage 0 keeps diffuse colour and adds the texture factor to the blend
  // image's alpha; the following rows read the drawn texture on coordinate set 1. For kinds 1 and
  // 2, b appends a diffuse-alpha stage; for kind 0 it only swaps the multiply's arguments.
  std::vector<std::string> rows;
  const std::string t10a = "1 [1] SELECTARG1(CURRENT) MODULATE(SPECULAR,CURRENT)";
  const std::string t10b = "2 [1] SELECTARG1(TEXTURE) MODULATE(TEXTURE,CURRENT)";
  const std::string t20 = "1 [1] SELECTARG1(TEXTURE) MODULATE(TEXTURE,CURRENT)";
  if (t == 0) rows = {b ? "1 [1] SELECTARG1(TEXTURE) MODULATE(DIFFUSE,CURRENT)"
                        : "1 [1] SELECTARG1(TEXTURE) MODULATE(CURRENT,DIFFUSE)"};
  if (t == 1) rows = {t10a, t10b};
  if (t == 1 && b) rows.push_back("3 [0] SELECTARG1(CURRENT) MODULATE(DIFFUSE,CURRENT)");
  if (t == 2) rows = {t20};
  if (t == 2 && b) rows.push_back("2 [1] SELECTARG1(CURRENT) MODULATE(DIFFUSE,CURRENT)");
  std::vector<std::string> out{"0 [0] SELECTARG2(DIFFUSE) ADD(TEXTURE,TFACTOR)"};
  // row is a copy, so t10a and the other templates stay unchanged. The pattern carries "] " and a
  // trailing space, so only a colour field that selects the texture is replaced. Example: t 2 with
  // a set gives "1 [1] MODULATE(TEXTURE,DIFFUSE) MODULATE(TEXTURE,CURRENT)".
  for (std::string row : rows) {
    const std::string plain = "] SELECTARG1(TEXTURE) ";
    if (a && row.find(plain) != std::string::npos) row.replace(row.find(plain), plain.size(), "] MODULATE(TEXTURE,DIFFUSE) ");
    out.push_back(row);
  }
  return out;
}

TEST(StagePresetTest, EveryPresetFollowsItsRule) {
  for (int p = 0; p < kStagePresetCount; ++p) {
    const BlendStateBlock& preset = StagePreset(p);
    const std::vector<std::string> rule = PresetRules(p);
    EXPECT_EQ(TextOfBlock(preset), rule) << "preset " << p;
    EXPECT_EQ(preset.StageCount, int(rule.size())) << "preset " << p;
    // Stages past the rule's count must not be left half set: alpha must be disabled and the
    // coordinate index must be -1.
    for (int s = int(rule.size()); s < 8; ++s) {
      EXPECT_EQ(preset.Stages[s].AlphaOp, gfx::kTopDisable);
      EXPECT_EQ(preset.Stages[s].TexCoordIndex, -1);
    }
  }
  // Pins the encoding that PresetRules decodes: (2,1,1,1,0) is 2 + 3 + 6 + 12 = 23, and kind 2
  // alone is 2 × 24 = 48.
  EXPECT_EQ(StagePresetNumber(2, 1, 1, 1, 0), 23);
  EXPECT_EQ(StagePresetNumber(0, 0, 0, 0, 2), 48);
}

// --- every blend mode with every transparency kind, bright colour and modulation ---

TEST_F(BlendStateTest, EveryModeKindBrightAndModulationGivesItsStatesAndStages) {
  // 0 untextured, 1 opaque texture, 2 alpha channel, 3 colour key.
  struct TextureKind {
    bool textured;
    DrawTextureInfo info;
  } kinds[] = {{false, {0, 0}}, {true, {0, 0}}, {true, {1, 0}}, {true, {0, 1}}};
  // Runs 2 filters × every mode × 4 kinds × 2 colours × 2 flag values on one device, so each case
  // starts from the state the previous one left.
  for (int filter = 0; filter < 2; ++filter) {
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
      for (int kind = 0; kind < 4; ++kind) {
        for (int white = 0; white < 2; ++white) {
          for (int forced = 0; forced < 2; ++forced) {
            SCOPED_TRACE(testing::Message() << "filter " << filter << " mode " << mode << " kind " << kind << " white "
                                            << white << " alpha modulation flag " << forced);
            g_drawState.BlendMode = mode;
            // A non-white bright colour sets a, the colour-by-diffuse multiply in the textured
            // sets.
            g_drawState.BrightColor = white ? 0xFFFFFF : 0xFF8080;
            g_drawState.FilterMode = filter;
            // The call count before this case. sinceCase then holds only this case's calls, while
            // Model() reflects every call since the fixture opened.
            const size_t before = rec_->Calls().size();
            const TextureKind& k = kinds[kind];
            // Textured draws go as transparent and untextured ones as colour-modulated; the forced
            // flag adds alpha modulation, which feeds b below.
            const int flags = (k.textured ? kDrawTransparent : kDrawColorModulation) |
                              (forced ? kDrawAlphaModulation : 0);
            ApplyDrawSettings(k.textured ? &k.info : nullptr, k.textured ? Tex(0) : nullptr, flags);
            const std::vector<gfx::RecordedCall> sinceCase(rec_->Calls().begin() + long(before), rec_->Calls().end());
            const DeviceModel m = Model();

            // What the rules give: the transparency kind of the draw first.
            int hasAlpha = 0, hasKey = 0;
            // A colour key stays a key only in modes 0 and 8 with a filter mode other than 1;
            // otherwise either flag counts as an alpha channel. Example: kind 3 in mode 1 expects
            // hasAlpha 1 and hasKey 0.
            if (k.textured && (k.info.HasAlphaChannel || k.info.HasColorKey)) {
              if ((mode == 0 || mode == 8) && filter != 1) {
                hasAlpha = k.info.HasAlphaChannel;
                hasKey = k.info.HasColorKey;
              } else {
                hasAlpha = 1;
              }
            }
            const BlendModeRow row = kBlendModeTable[mode];
            const bool blends = mode != 0 && mode != 6;
            int64_t src = row.SrcBlend, dest = row.DestBlend, op = row.BlendOp;
            if (mode == 3) src = 5, dest = 2, op = 3;  // the device subtracts
            std::vector<std::string> stages;
            if (!k.textured) {
              // An untextured draw takes one diffuse stage picked by the row's kind: pass through,
              // blend toward the texture factor, or complement. Mode 3 selects plain diffuse
              // instead.
              const char* const sets[3] = {"0 [0] SELECTARG2(DIFFUSE) SELECTARG2(DIFFUSE)",
                                           "0 [0] BLENDDIFFUSEALPHA(DIFFUSE,TFACTOR) SELECTARG2(DIFFUSE)",
                                           "0 [0] SELECTARG1(DIFFUSE|COMPLEMENT) SELECTARG2(DIFFUSE)"};
              stages = {mode == 3 ? "0 [0] SELECTARG1(DIFFUSE) SELECTARG2(DIFFUSE)" : sets[row.Kind]};
              EXPECT_EQ(m.Render(gfx::kRsAlphaTestEnable), 0u);
              EXPECT_EQ(m.Render(gfx::kRsAlphaBlendEnable), blends ? 1u : 0u);
              // Kind 1 blends toward the texture factor, which must then be white.
              if (row.Kind == 1) {
                EXPECT_EQ(m.Render(gfx::kRsTextureFactor), 0xFFFFFFFFu);
              }
              EXPECT_EQ(m.texture.at(0), 0);
              EXPECT_EQ(g_vertexBatch.Kind, kColorVertexKind);
            } else {
              // The preset comes from the resolved kind, not the texture's own flags. b is set by
              // the forced flag or any mode but 0, a by a non-white bright colour, g is 0 and k is
              // the row's kind.
              const int t = hasAlpha ? 1 : (hasKey ? 2 : 0);
              const int b = forced || mode != 0;
              const int a = !white;
              stages = PresetRules(StagePresetNumber(t, b, a, 0, row.Kind));
              EXPECT_EQ(m.Render(gfx::kRsAlphaTestEnable), hasKey ? 1u : 0u);
              if (hasKey) {
                EXPECT_EQ(m.Render(gfx::kRsAlphaRef), 16u);
                EXPECT_EQ(m.Render(gfx::kRsAlphaFunc), 5u);
              }
              // An alpha texture in a non-blending mode still needs blending, so the expected
              // factors become 5 and 6 instead of the row's.
              if (!hasKey && hasAlpha && !blends) src = 5, dest = 6;
              EXPECT_EQ(m.Render(gfx::kRsAlphaBlendEnable), hasAlpha || blends ? 1u : 0u);
              EXPECT_EQ(m.Render(gfx::kRsTextureFactor), 0xFFFFFFFFu);
              EXPECT_EQ(m.texture.at(0), TexId(0));
              EXPECT_EQ(g_vertexBatch.Kind, kTexturedVertexKind);
            }
            // The stage after the expected ones must have both operations disabled, so stages left
            // from a longer earlier case cannot extend the chain.
            EXPECT_EQ(TextOfDevice(m, int(stages.size())), stages);
            EXPECT_EQ(m.Stage(uint32_t(stages.size()), gfx::kTssColorOp), uint32_t(gfx::kTopDisable));
            EXPECT_EQ(m.Stage(uint32_t(stages.size()), gfx::kTssAlphaOp), uint32_t(gfx::kTopDisable));
            // Factors of -1 are left as the device had them: none is sent.
            auto sent = [&](uint32_t state) {
              for (const gfx::RecordedCall& c : sinceCase) {
                if (c.op == "SetRenderState" && c.args[0] == state) return true;
              }
              return false;
            };
            if (src == -1) {
              EXPECT_FALSE(sent(gfx::kRsSrcBlend));
              EXPECT_FALSE(sent(gfx::kRsDestBlend));
            } else {
              EXPECT_EQ(m.Render(gfx::kRsSrcBlend), uint32_t(src));
              EXPECT_EQ(m.Render(gfx::kRsDestBlend), uint32_t(dest));
            }
            EXPECT_EQ(m.Render(gfx::kRsBlendOp), uint32_t(op));
          }
        }
      }
    }
  }
}

// The repeated draw must be fully absorbed by the cache. Changing only the texture must send
// exactly one SetTexture, for stage 0.
TEST_F(BlendStateTest, TheSameDrawTwiceSendsNothingAndATextureChangeTouchesOneStage) {
  const DrawTextureInfo info{1, 0};
  g_drawState.BlendMode = 1;
  ApplyDrawSettings(&info, Tex(0), kDrawTransparent);
  Clear();
  ApplyDrawSettings(&info, Tex(0), kDrawTransparent);
  EXPECT_TRUE(rec_->Calls().empty());
  ApplyDrawSettings(&info, Tex(1), kDrawTransparent);
  const std::vector<gfx::RecordedCall> calls = rec_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "SetTexture");
  EXPECT_EQ(calls[0].args, (std::vector<int64_t>{0, TexId(1)}));
}

// TearDown and Open replace the fixture's device with one lacking the blend operation. Mode 3 must
// then use factors 10 and 1 with operation 1, instead of the 5, 2 and 3 the full device gets.
TEST_F(BlendStateTest, ModeThreeWithoutTheBlendOperationInvertsTheDestination) {
  TearDown();
  gfx::RecordingOptions options;
  options.noBlendOperation = true;
  Open(options);
  g_drawState.BlendMode = 3;
  ApplyDrawSettings(nullptr, nullptr, kDrawColorModulation);
  const DeviceModel m = Model();
  EXPECT_EQ(m.Render(gfx::kRsSrcBlend), 10u);
  EXPECT_EQ(m.Render(gfx::kRsDestBlend), 1u);
  EXPECT_EQ(m.Render(gfx::kRsBlendOp), 1u);
}

// Mode 7 sends neither factor, so the cache keeps mode 2's. The model is built only from calls
// after Clear, so earlier sends do not count.
TEST_F(BlendStateTest, ModeSevenKeepsThePreviousDrawsBlendFactors) {
  const DrawTextureInfo info{0, 0};
  g_drawState.BlendMode = 2;
  ApplyDrawSettings(&info, Tex(0), 0);
  g_drawState.BlendMode = 7;
  Clear();
  ApplyDrawSettings(&info, Tex(0), 0);
  const DeviceModel recent(rec_->Calls());
  EXPECT_EQ(recent.render.count(gfx::kRsSrcBlend), 0u);
  EXPECT_EQ(recent.render.count(gfx::kRsDestBlend), 0u);
  EXPECT_EQ(g_deviceStateCache.SrcBlend, 5) << "mode 2's source alpha stays";
  EXPECT_EQ(g_deviceStateCache.DestBlend, 2);
  EXPECT_EQ(g_deviceStateCache.AlphaBlendEnable, 1);
}

TEST_F(BlendStateTest, UnderTheForceFlagALeftFactorIsResentOnlyAboveOne) {
  // Mode 2 leaves source 5 and destination 2 cached; blend operation 1 (add).
  const DrawTextureInfo info{0, 0};
  g_drawState.BlendMode = 2;
  ApplyDrawSettings(&info, Tex(0), 0);
  BlendStateBlock block = StagePreset(0);
  // -1 leaves each value as it is; the block keeps preset 0's single stage.
  block.SrcBlend = block.DestBlend = block.BlendOp = -1;
  block.StageCount = 1;
  Clear();
  // Force is cleared right after so later draws are not forced. While it is set, a cached factor
  // above 1 is resent, so 5 and 2 appear and the cached add does not.
  g_deviceStateCache.Force = 1;
  ApplyBlendState(&block, 0, 0);
  g_deviceStateCache.Force = 0;
  const DeviceModel recent(rec_->Calls());
  EXPECT_EQ(recent.Render(gfx::kRsSrcBlend), 5u);
  EXPECT_EQ(recent.Render(gfx::kRsDestBlend), 2u);
  EXPECT_EQ(recent.render.count(gfx::kRsBlendOp), 0u) << "the cached add is 1, not above 1";
}

// Under the default filter a colour key is cut by the alpha test with blending off; filter mode 1
// turns it into alpha blending with factors 5 and 6.
TEST_F(BlendStateTest, AColourKeyIsCutByTheAlphaTestOnlyWithNearestFiltering) {
  const DrawTextureInfo info{0, 1};
  ApplyDrawSettings(&info, Tex(0), kDrawTransparent);
  DeviceModel m = Model();
  EXPECT_EQ(m.Render(gfx::kRsAlphaTestEnable), 1u);
  EXPECT_EQ(m.Render(gfx::kRsAlphaRef), 16u);
  EXPECT_EQ(m.Render(gfx::kRsAlphaFunc), 5u);
  EXPECT_EQ(m.Render(gfx::kRsAlphaBlendEnable), 0u);
  g_drawState.FilterMode = 1;
  ApplyDrawSettings(&info, Tex(0), kDrawTransparent);
  m = Model();
  EXPECT_EQ(m.Render(gfx::kRsAlphaTestEnable), 0u);
  EXPECT_EQ(m.Render(gfx::kRsAlphaBlendEnable), 1u);
  EXPECT_EQ(m.Render(gfx::kRsSrcBlend), 5u);
  EXPECT_EQ(m.Render(gfx::kRsDestBlend), 6u);
  // The plain draw's bit 1 keeps the alpha test under bilinear filtering too.
  ApplyDrawSettings(&info, Tex(0), kDrawTransparent | kDrawKeyByAlphaTest);
  EXPECT_EQ(Model().Render(gfx::kRsAlphaTestEnable), 1u);
}

// --- the blend image ---

TEST_F(BlendStateTest, TheBlendImageBorderSetsTheAlphaTestOrTheTextureFactorRamp) {
  // Each case gives the blend image's position and range, the texture's flags, and the expected
  // alpha test, reference, texture factor, and stage 0 and 1 alpha operations.
  struct Case {
    int position, range;
    DrawTextureInfo info;
    bool alphaTest;
    uint32_t ref, factor;
    uint32_t stage0Alpha, stage1Alpha;
  } cases[] = {
      // Range below 2: a hard edge by the alpha test.
      {128, 0, {0, 0}, true, 128, 0x00FFFFFF, gfx::kTopAdd, gfx::kTopModulate},
      {0, 1, {0, 1}, true, 1, 0x00FFFFFF, gfx::kTopAdd, gfx::kTopModulate},
      {0, 1, {0, 0}, true, 0, 0x00FFFFFF, gfx::kTopAdd, gfx::kTopModulate},
      // Range 129-255: n 512, m 255; k = 512 - trunc(position * 512 / 255).
      {0, 255, {0, 0}, false, 0, 0xFFFFFFFF, gfx::kTopAdd, gfx::kTopModulate},        // k 512: 256 * 255 / 256
      {255, 255, {0, 0}, false, 0, 0xFFFFFFFF, gfx::kTopSubtract, gfx::kTopModulate},  // k 0: 255 - 0
      {100, 200, {0, 0}, false, 0, 0x37FFFFFF, gfx::kTopAdd, gfx::kTopModulate},       // k 312: 56 * 255 / 256
      {170, 200, {0, 0}, false, 0, 0x55FFFFFF, gfx::kTopSubtract, gfx::kTopModulate},  // k 171: 255 - 170
      // Range 65-128: n 768, m 128.
      {0, 100, {0, 0}, false, 0, 0x80FFFFFF, gfx::kTopAdd, gfx::kTopModulate2x},        // k 768: 256 * 128 / 256
      {100, 100, {0, 0}, false, 0, 0x17FFFFFF, gfx::kTopSubtract, gfx::kTopModulate2x},  // k 467: 255 - 232
      // Range 2-64: n 1280, m 64.
      {0, 32, {0, 0}, false, 0, 0x40FFFFFF, gfx::kTopAdd, gfx::kTopModulate4x},  // k 1280: 256 * 64 / 256
      {20, 2, {0, 0}, false, 0, 0x27FFFFFF, gfx::kTopAdd, gfx::kTopModulate4x},  // k 1180: 156 * 64 / 256
      {200, 64, {0, 0}, false, 0, 0xBBFFFFFF, gfx::kTopSubtract, gfx::kTopModulate4x},  // k 277: 255 - 68
  };
  // Below range 2 the edge is hard: the alpha test uses the position as reference (a colour key
  // raises 0 to 1), blending is off and the factor's alpha is 0. Otherwise the factor's alpha
  // holds the ramp, added or subtracted at stage 0, while stage 1's multiply grows from 1x to 4x
  // as the range narrows.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " range " << c.range);
    ASSERT_EQ(SelectBlendImageTexture(Tex(1), c.position, c.range), 0);
    ApplyDrawSettings(&c.info, Tex(0), kDrawTransparent);
    const DeviceModel m = Model();
    EXPECT_EQ(m.Render(gfx::kRsAlphaTestEnable), c.alphaTest ? 1u : 0u);
    EXPECT_EQ(m.Render(gfx::kRsAlphaBlendEnable), c.alphaTest ? 0u : 1u);
    if (c.alphaTest) {
      EXPECT_EQ(m.Render(gfx::kRsAlphaRef), c.ref);
      EXPECT_EQ(m.Render(gfx::kRsAlphaFunc), 7u);
    }
    EXPECT_EQ(m.Render(gfx::kRsTextureFactor), c.factor);
    EXPECT_EQ(m.Stage(0, gfx::kTssAlphaOp), c.stage0Alpha);
    EXPECT_EQ(m.Stage(1, gfx::kTssAlphaOp), c.stage1Alpha);
    EXPECT_EQ(m.texture.at(0), TexId(1)) << "stage 0 reads the blend image";
    EXPECT_EQ(m.texture.at(1), TexId(0));
    EXPECT_EQ(g_vertexBatch.Kind, kBlendTexturedVertexKind);
    // Position 255 marks the batch as drawing nothing, though the state is still applied.
    EXPECT_EQ(g_vertexBatch.DrawsNothing, c.position == 255 ? 1 : 0);
  }
}

// An untextured draw with filter mode 1 leaves one active sampler. The three-stage draw that
// follows must send filter states for all three, each with magnification filter 2 and anisotropy
// 1.
TEST_F(BlendStateTest, AStageCountChangeSendsTheFiltersOfTheNewSamplers) {
  g_drawState.FilterMode = 1;
  ApplyDrawSettings(nullptr, nullptr, kDrawColorModulation);
  ASSERT_EQ(g_deviceStateCache.ActiveSamplers, 1);
  Clear();
  // An alpha texture through a blend image: three stages.
  SelectBlendImageTexture(Tex(1), 0, 255);
  const DrawTextureInfo info{1, 0};
  ApplyDrawSettings(&info, Tex(0), kDrawTransparent);
  EXPECT_EQ(g_deviceStateCache.ActiveSamplers, 3);
  const DeviceModel m = Model();
  for (uint32_t s = 0; s < 3; ++s) {
    EXPECT_EQ((m.sampler.at({s, gfx::kSampMagFilter})), 2u) << s;
    EXPECT_EQ((m.sampler.at({s, gfx::kSampMaxAnisotropy})), 1u) << s;
  }
  // The alpha-channel blend-image set reads the texture at stage 2, and stage 1 works only on
  // current and specular, so it gets none. Without the forced flag no fourth stage follows.
  EXPECT_EQ(m.texture.at(2), TexId(0)) << "an alpha texture goes to stage 2";
  EXPECT_EQ(m.texture.at(1), 0);
  EXPECT_EQ(m.Stage(3, gfx::kTssAlphaOp), uint32_t(gfx::kTopDisable));
  EXPECT_EQ(g_deviceStateCache.Force, 0);
}

// --- user blocks ---

TEST_F(BlendStateTest, AUserBlockReplacesTheComputedStateAndStopsAfterADisabledAlphaStage) {
  // 1 + 3 + 12 = 16 is the alpha-channel blend-image set with b, four stages long.
  BlendStateBlock block = StagePreset(StagePresetNumber(1, 1, 0, 1, 0));  // four stages
  ASSERT_EQ(block.StageCount, 4);
  // A disabled alpha stage ends the user block after it, so stage 2 is never sent.
  block.Stages[1].AlphaOp = gfx::kTopDisable;
  block.Stages[0].GraphHandle = 12345;  // not a live graph: no texture
  block.AlphaBlendEnable = 1;
  block.SrcBlend = 9;
  ASSERT_EQ(SetUserStateBlock(&block, 0), 0);
  DeviceModel m = Model();
  EXPECT_EQ(m.Stage(1, gfx::kTssAlphaOp), uint32_t(gfx::kTopDisable));
  EXPECT_EQ(m.stage.count({2, gfx::kTssColorOp}), 0u) << "the loop stops before stage 2";
  EXPECT_EQ(m.Render(gfx::kRsSrcBlend), 9u);
  EXPECT_EQ(m.texture.at(0), 0);

  // Draws apply the stored block, not their own state; off again, they do.
  ApplyDrawSettings(nullptr, nullptr, kDrawColorModulation);
  EXPECT_EQ(Model().Render(gfx::kRsSrcBlend), 9u);
  EXPECT_EQ(g_deviceStateCache.AlphaBlendEnable, 1);
  ASSERT_EQ(SetUserStateBlock(nullptr, 0), 0);
  g_drawState.BlendMode = 1;
  ApplyDrawSettings(nullptr, nullptr, kDrawColorModulation);
  EXPECT_EQ(Model().Render(gfx::kRsSrcBlend), 5u);

  // Textures only: every stage's texture, no operations, no early stop.
  for (int st = 0; st < 4; ++st) block.Stages[st].Texture = Tex(st % 2);
  Clear();
  // Sets all four stages' textures and coordinate sets, sends no operations, ignores the disabled
  // alpha at stage 1, and marks the blend state dirty.
  ApplyBlendStateForTexture(&block, 1, 0);
  m = DeviceModel(rec_->Calls());
  EXPECT_EQ(m.texture.size(), 4u);
  EXPECT_EQ(m.texture.at(3), TexId(1));
  for (const auto& [key, value] : m.stage) EXPECT_EQ(key.second, gfx::kTssTexCoordIndex) << "no operations";
  EXPECT_EQ(g_deviceStateCache.BlendDirty, 1);
}

// --- lights ---

TEST_F(BlendStateTest, DisablingTheHighestLightFallsBackToTheNextEnabledOne) {
  // Only light 1 gets data; light 3 is enabled without any.
  DeviceLight light{};
  light.Type = 3;
  light.Diffuse = {1, 1, 1, 1};
  ASSERT_EQ(SetLight(1, &light), 0);
  EnableLight(1, 1);
  EnableLight(3, 1);
  EXPECT_EQ(g_deviceLights.HighestEnabled, 3);
  // Disabling 3 lowers the highest enabled index to 1, skipping 2, which was never enabled.
  EnableLight(3, 0);
  EXPECT_EQ(g_deviceLights.HighestEnabled, 1);
  // Each EnableLight sends one LightEnable, so three are recorded, ending with (3, 0); SetLight
  // sends a byte block the size of gfx::Light.
  const std::vector<gfx::RecordedCall> enables = rec_->CallsOf("LightEnable");
  ASSERT_EQ(enables.size(), 3u);
  EXPECT_EQ(enables[2].args, (std::vector<int64_t>{3, 0}));
  EXPECT_EQ(rec_->CallsOf("SetLight")[0].data.size(), sizeof(gfx::Light));
}

}  // namespace
