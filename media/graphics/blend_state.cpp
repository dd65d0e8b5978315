// The blend-state machine: the blend-mode table, the stage presets, the computed blend
// state and the application of a block through the state cache.
#include "media/graphics/blend_state.h"

#include <array>

#include "media/graphics/device_objects.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/vertex_batch.h"

namespace gfx = plat::gfx;

namespace {

// S narrows a device code to the 16-bit fields of the stage table.
constexpr int16_t S(uint32_t code) { return static_cast<int16_t>(code); }

// Stage operations in the device's codes.
constexpr int16_t kDisable = S(gfx::kTopDisable), kSelect1 = S(gfx::kTopSelectArg1), kSelect2 = S(gfx::kTopSelectArg2),
                  kModulate = S(gfx::kTopModulate), kModulate2x = S(gfx::kTopModulate2x),
                  kModulate4x = S(gfx::kTopModulate4x), kAdd = S(gfx::kTopAdd), kSubtract = S(gfx::kTopSubtract),
                  kBlendDiffuseAlpha = S(gfx::kTopBlendDiffuseAlpha),
                  kBlendCurrentAlpha = S(gfx::kTopBlendCurrentAlpha);
constexpr int16_t kDiffuse = S(gfx::kTaDiffuse), kCurrent = S(gfx::kTaCurrent), kTexture = S(gfx::kTaTexture),
                  kTFactor = S(gfx::kTaTFactor), kSpecular = S(gfx::kTaSpecular),
                  kComplement = S(gfx::kTaComplement);

// An operation with its two arguments; the argument an operation does not read is -1.
struct Op {
  int16_t op, arg1, arg2;
};
constexpr Op Select1(int16_t a) { return {kSelect1, a, -1}; }
constexpr Op Select2(int16_t a) { return {kSelect2, -1, a}; }
constexpr Op Two(int16_t op, int16_t a, int16_t b) { return {op, a, b}; }

// Reorders the colour and alpha operations into StageEntry's field order: an empty texture and
// graph handle, the coordinate index, the alpha arguments and operation, then the colour arguments
// and operation.
constexpr StageEntry Stage(int coord, Op colour, Op alpha) {
  return StageEntry{nullptr, 0, coord, alpha.arg1, alpha.arg2, alpha.op, colour.arg1, colour.arg2, colour.op};
}
// Every stage after the last of a set: colour and alpha disabled, coordinates left.
constexpr StageEntry kEndStage = StageEntry{nullptr, 0, -1, -1, -1, kDisable, -1, -1, kDisable};

// Starts every stage as kEndStage, so any stage past StageCount has colour and alpha disabled.
constexpr BlendStateBlock EmptyBlock() {
  BlendStateBlock block{};
  for (StageEntry& stage : block.Stages) stage = kEndStage;
  return block;
}

// The preset number packs p = t + 3b + 6a + 12g + 24k; for example, p = 29 gives t 2, b 1, a 0, g
// 0 and k 1, which builds the texture stage plus the stage that blends toward the texture factor.
constexpr BlendStateBlock BuildPreset(int p) {
  const int t = p % 3, b = (p / 3) & 1, a = (p / 6) & 1, g = (p / 12) & 1, k = p / 24;
  BlendStateBlock block = EmptyBlock();
  int n = 0;
  auto add = [&](int coord, Op colour, Op alpha) { block.Stages[n++] = Stage(coord, colour, alpha); };
  if (g == 1 && k == 1) return block;  // never chosen
  // The image's own colour: plain or times the diffuse colour (a bright colour).
  const Op textureColour = a ? Two(kModulate, kTexture, kDiffuse) : Select1(kTexture);
  if (g == 0) {
    // Family k 2 complements the texture colour argument.
    const int16_t colourArg = k == 2 ? static_cast<int16_t>(kTexture | kComplement) : kTexture;
    const Op colour = a ? Two(kModulate, colourArg, kDiffuse) : Select1(colourArg);
    // When t is 0, alpha comes from the diffuse colour alone; otherwise it comes from the texture,
    // multiplied by the diffuse alpha when b is set.
    const Op alpha = t == 0 ? Select2(kDiffuse) : (b ? Two(kModulate, kTexture, kDiffuse) : Select1(kTexture));
    add(0, colour, alpha);
    if (k == 1) add(1, Two(kBlendCurrentAlpha, kCurrent, kTFactor), Select1(kCurrent));
  } else {
    // Stage 0 reads the blend image: its alpha against the border in the texture factor.
    add(0, Select2(kDiffuse), Two(kAdd, kTexture, kTFactor));
    // In this branch, the number passed to add is the coordinate index: the blend image reads set
    // 0, and the drawn image reads set 1.
    switch (t) {
      case 0:
        add(1, textureColour, b ? Two(kModulate, kDiffuse, kCurrent) : Two(kModulate, kCurrent, kDiffuse));
        break;
      case 1:
        // When t is 1, a specular-modulated stage comes before the image, so the image lands in
        // stage 2; ApplyComputedState places DrawTexture there when HasAlpha.
        add(1, Select1(kCurrent), Two(kModulate, kSpecular, kCurrent));
        add(1, textureColour, Two(kModulate, kTexture, kCurrent));
        if (b) add(0, Select1(kCurrent), Two(kModulate, kDiffuse, kCurrent));
        break;
      default:
        add(1, textureColour, Two(kModulate, kTexture, kCurrent));
        if (b) add(1, Select1(kCurrent), Two(kModulate, kDiffuse, kCurrent));
        break;
    }
  }
  block.StageCount = n;
  return block;
}

constexpr std::array<BlendStateBlock, kStagePresetCount> BuildPresets() {
  std::array<BlendStateBlock, kStagePresetCount> presets{};
  for (int p = 0; p < kStagePresetCount; ++p) presets[static_cast<size_t>(p)] = BuildPreset(p);
  return presets;
}

// All kStagePresetCount presets are built at compile time.
constexpr std::array<BlendStateBlock, kStagePresetCount> kPresets = BuildPresets();

// The untextured stage sets, by the mode's family, and the one of blend mode 3.
constexpr StageEntry kUntexturedStages[3] = {
    Stage(0, Select2(kDiffuse), Select2(kDiffuse)),
    Stage(0, Two(kBlendDiffuseAlpha, kDiffuse, kTFactor), Select2(kDiffuse)),
    Stage(0, Select1(static_cast<int16_t>(kDiffuse | kComplement)), Select2(kDiffuse)),
};
constexpr StageEntry kModeThreeStage = Stage(0, Select1(kDiffuse), Select2(kDiffuse));

// The stored user block.
struct UserBlock {
  int32_t On;
  int32_t TexturesOnly;
  BlendStateBlock Block;
};
// While On, ApplyBlendState called with no block applies this block instead of the computed state,
// always resolving its entries as graph handles.
UserBlock g_userBlock;

// Returns the texture of the first piece of the graph's original, or null for an unknown handle,
// no original or no pieces.
void* TextureOfGraph(int handle) {
  const GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr || record->Original == nullptr || record->Original->Pieces.empty()) return nullptr;
  return record->Original->Pieces[0].Texture;
}

// A blend factor or operation of a block: -1 leaves the device's value, except that under
// the force flag a cached value above 1 is sent again.
void SendFactor(uint32_t state, int32_t* copy, int32_t value) {
  if (value != -1) {
    SetBlendRenderState(state, copy, value);
  } else if (g_deviceStateCache.Force && *copy > 1) {
    SetBlendRenderState(state, copy, *copy);
  }
}

void ApplyBlock(const BlendStateBlock& block, bool entriesAreHandles, bool texturesOnly) {
  DeviceStateCache& c = g_deviceStateCache;
  SetBlendRenderState(gfx::kRsAlphaFunc, &c.AlphaFunc, block.AlphaFunc);
  SetBlendRenderState(gfx::kRsAlphaRef, &c.AlphaRef, block.AlphaRef);
  SetBlendRenderState(gfx::kRsAlphaTestEnable, &c.AlphaTestEnable, block.AlphaTestEnable);
  SetBlendRenderState(gfx::kRsAlphaBlendEnable, &c.AlphaBlendEnable, block.AlphaBlendEnable);
  // The factor is also sent as pixel shader constant 5, as four floats taken from the low byte
  // upward; 0x80FFFFFF gives {1, 1, 1, about 0.502}.
  if (c.TextureFactor != block.TextureFactor || c.Force) {
    SetBlendRenderState(gfx::kRsTextureFactor, reinterpret_cast<int32_t*>(&c.TextureFactor),
                        static_cast<int32_t>(block.TextureFactor));
    const uint32_t f = block.TextureFactor;
    const float factor[4] = {static_cast<float>(f & 0xFF) / 255.0f, static_cast<float>((f >> 8) & 0xFF) / 255.0f,
                             static_cast<float>((f >> 16) & 0xFF) / 255.0f, static_cast<float>(f >> 24) / 255.0f};
    StorePixelShaderConstants(5, 1, factor);
  }
  SendFactor(gfx::kRsSrcBlend, &c.SrcBlend, block.SrcBlend);
  SendFactor(gfx::kRsDestBlend, &c.DestBlend, block.DestBlend);
  SendFactor(gfx::kRsBlendOp, &c.BlendOp, block.BlendOp);

  // Clamps the stage count to 0 through 8.
  const int count = block.StageCount < 0 ? 0 : (block.StageCount > 8 ? 8 : block.StageCount);
  for (int s = 0; s < count; ++s) {
    // A disabled alpha stage ends the set: what follows it is never read.
    if (s >= 2 && !texturesOnly && block.Stages[s - 1].AlphaOp == kDisable) break;
    const StageEntry& e = block.Stages[s];
    // With entriesAreHandles, each entry's GraphHandle is resolved through TextureOfGraph;
    // otherwise the raw Texture pointer is used.
    SetStageTexture(s, entriesAreHandles ? TextureOfGraph(e.GraphHandle) : e.Texture);
    SetStageState(s, gfx::kTssTexCoordIndex, e.TexCoordIndex);
    // In textures-only mode, only the texture and coordinate index change, and the device keeps
    // its stage operations.
    if (texturesOnly) continue;
    SetStageState(s, gfx::kTssAlphaOp, e.AlphaOp);
    SetStageState(s, gfx::kTssAlphaArg1, e.AlphaArg1);
    SetStageState(s, gfx::kTssAlphaArg2, e.AlphaArg2);
    SetStageState(s, gfx::kTssColorOp, e.ColorOp);
    SetStageState(s, gfx::kTssColorArg1, e.ColorArg1);
    SetStageState(s, gfx::kTssColorArg2, e.ColorArg2);
  }
}

// The border of a blend image with a range of 2 or more: the texture factor's alpha and
// the stage operations that turn the blend image's alpha into a ramp of that width.
void PatchBorderRamp(BlendStateBlock& block, int position, int range) {
  // Example for range 64: n = 1280, m = 64 and stage 1 uses modulate-4x. Position 128 gives k =
  // 1280 - 642 = 638, which is below 1024, so alpha = 255 - 158 = 97 and stage 0 subtracts.
  // Position 0 gives k = 1280, so alpha = 256 * 64 / 256 = 64 and stage 0 keeps its add.
  const int n = range <= 64 ? 1280 : (range <= 128 ? 768 : 512);
  const int m = range <= 64 ? 64 : (range <= 128 ? 128 : 255);
  block.Stages[1].AlphaOp = range <= 64 ? kModulate4x : (range <= 128 ? kModulate2x : kModulate);
  const int k = n - position * n / 255;
  int alpha;
  if (k < n - 256) {
    alpha = 255 - k * 255 / (n - 256);
    block.Stages[0].AlphaOp = kSubtract;
  } else {
    alpha = (k - (n - 256)) * m / 256;
  }
  // Alpha goes in the top byte, and the other three bytes are 0xFF.
  block.TextureFactor = static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu;
}

int ApplyComputedState() {
  DeviceStateCache& c = g_deviceStateCache;
  // 1. A mere texture change touches the one stage that carries the image.
  if (!c.Force && !c.BlendDirty) {
    // Returns -1 and makes no device call when nothing has changed.
    if (!c.TextureChanged) return -1;
    // Picks the stage that holds the drawn image in the preset layouts: 0 without a blend image, 2
    // with alpha, and 1 otherwise.
    const int stage = c.BlendImageTexture == nullptr ? 0 : (c.HasAlpha ? 2 : 1);
    SetStageTexture(stage, c.DrawTexture);
    c.TextureChanged = 0;
    return 0;
  }
  // 2.
  c.BlendDirty = 0;
  c.TextureChanged = 0;
  // A mode outside the table falls back to row 0.
  const int mode = c.BlendMode >= 0 && c.BlendMode < kBlendModeCount ? c.BlendMode : 0;
  const BlendModeRow& row = kBlendModeTable[mode];
  const bool blends = mode != 0 && mode != 6;
  BlendStateBlock block;
  int32_t src = row.SrcBlend, dest = row.DestBlend, op = row.BlendOp;
  // For mode 3, the row's factors are replaced by a fixed set whenever the device objects report
  // BlendOperation.
  if (mode == 3 && g_deviceObjects.BlendOperation) {
    src = 5;
    dest = 2;
    op = 3;
  }
  const bool zOn = c.ZEnable != 0;
  int kind;
  if (c.DrawTexture == nullptr) {
    // 3.
    block = EmptyBlock();
    // row.Kind indexes the three-entry untextured table, so it must lie in 0 to 2.
    block.Stages[0] = mode == 3 ? kModeThreeStage : kUntexturedStages[row.Kind];
    block.StageCount = 1;
    block.AlphaTestEnable = 0;
    block.AlphaRef = c.AlphaRef;
    block.AlphaFunc = c.AlphaFunc;
    block.AlphaBlendEnable = blends;
    // Kind 1 blends between the diffuse colour and the texture factor, so the factor is set to
    // opaque white; the other kinds keep the cached factor.
    block.TextureFactor = row.Kind == 1 ? 0xFFFFFFFFu : c.TextureFactor;
    kind = kColorVertexKind;
  } else if (c.BlendImageTexture == nullptr) {
    // 4.
    const int t = c.HasAlpha ? 1 : (c.HasColorKey ? 2 : (zOn ? 2 : 0));
    block = kPresets[static_cast<size_t>(
        StagePresetNumber(t, c.AlphaModulation != 0, c.ColorModulation != 0, 0, row.Kind))];
    block.Stages[0].Texture = c.DrawTexture;
    block.AlphaTestEnable = c.HasColorKey || zOn ? 1 : 0;
    block.AlphaRef = c.HasColorKey ? 16 : (zOn ? 0 : c.AlphaRef);
    block.AlphaFunc = c.HasColorKey || zOn ? 5 : c.AlphaFunc;
    // A texture with alpha in a non-blending mode still blends, with the source and destination
    // factors of mode 1's row.
    if (!c.HasColorKey && c.HasAlpha && !blends) {
      src = 5;
      dest = 6;
    }
    block.AlphaBlendEnable = c.HasAlpha || blends ? 1 : 0;
    block.TextureFactor = 0xFFFFFFFFu;
    kind = kTexturedVertexKind;
  } else {
    // 5.
    const int t = c.HasAlpha ? 1 : (c.HasColorKey ? 2 : 0);
    block = kPresets[static_cast<size_t>(StagePresetNumber(t, c.AlphaModulation != 0, c.ColorModulation != 0, 1, 0))];
    if (!blends) {
      src = 5;
      dest = 6;
    }
    block.Stages[0].Texture = c.BlendImageTexture;
    block.Stages[c.HasAlpha ? 2 : 1].Texture = c.DrawTexture;
    // A range below 2 gives a hard edge: the alpha test compares against the border position, and
    // blending stays off. Position 0 with alpha or a colour key uses reference 1 instead.
    if (c.BorderRange < 2) {
      block.AlphaTestEnable = 1;
      block.AlphaRef = c.BorderPosition == 0 && (c.HasAlpha || c.HasColorKey) ? 1 : c.BorderPosition;
      block.AlphaFunc = 7;
      block.AlphaBlendEnable = 0;
      block.TextureFactor = 0x00FFFFFFu;
    } else {
      block.AlphaTestEnable = 0;
      block.AlphaRef = c.AlphaRef;
      block.AlphaFunc = c.AlphaFunc;
      block.AlphaBlendEnable = 1;
      PatchBorderRamp(block, c.BorderPosition, c.BorderRange);
    }
    kind = kBlendTexturedVertexKind;
  }
  block.SrcBlend = src;
  block.DestBlend = dest;
  block.BlendOp = op;
  // Pending vertices go out under the state they were queued with, before the kind's
  // buffer starts afresh.
  if (g_vertexBatch.Count != 0) FlushVertexBatch();
  SelectVertexKind(kind);
  // A blend-image draw at position 255 marks the batch as drawing nothing.
  g_vertexBatch.DrawsNothing = kind == kBlendTexturedVertexKind && c.BorderPosition == 255 ? 1 : 0;

  // 6. The filter and anisotropy reach every sampler that the new stage count brings in.
  if (block.StageCount != c.ActiveSamplers) {
    c.ActiveSamplers = block.StageCount;
    const int force = c.Force;
    c.Force = 1;
    SetSamplerFilterStates(c.LastFilterMode);
    SetMaxAnisotropyStates(c.LastMaxAnisotropy);
    c.Force = force;
  }
  // The terminating disabled stage is sent too.
  if (block.StageCount < 8) ++block.StageCount;
  // 7.
  ApplyBlock(block, false, false);
  return 0;
}

}  // namespace

// One row per blend mode, indexed by BlendMode in ApplyComputedState.
const BlendModeRow kBlendModeTable[kBlendModeCount] = {
    {-1, -1, 0, 1}, {5, 6, 0, 1}, {5, 2, 0, 1},  {10, 1, 0, 1}, {1, 3, 0, 1}, {5, 2, 0, 1}, {-1, -1, 0, 1},
    {-1, -1, 0, 1}, {1, 2, 0, 1}, {10, 1, 0, 1}, {5, 6, 2, 1},  {1, 3, 1, 1}, {5, 2, 0, 3},
};

const BlendStateBlock& StagePreset(int p) {
  // Preset numbers out of range give preset 0.
  return kPresets[static_cast<size_t>(p >= 0 && p < kStagePresetCount ? p : 0)];
}

int ApplyBlendState(const BlendStateBlock* block, int entriesAreHandles, int texturesOnly) {
  // Without a device, nothing is applied and the dirty flags are kept.
  if (g_deviceObjects.Device == nullptr) return -1;
  if (block != nullptr) {
    ApplyBlock(*block, entriesAreHandles != 0, texturesOnly != 0);
    return 0;
  }
  // Clearing the flags keeps the computed state from replacing the user block until something
  // marks the state dirty again.
  if (g_userBlock.On) {
    g_deviceStateCache.BlendDirty = 0;
    g_deviceStateCache.TextureChanged = 0;
    ApplyBlock(g_userBlock.Block, true, g_userBlock.TexturesOnly != 0);
    return 0;
  }
  return ApplyComputedState();
}

int ApplyBlendStateForTexture(const BlendStateBlock* block, int texturesOnly, int entriesAreHandles) {
  if (g_deviceObjects.Device == nullptr) return -1;
  // Queued vertices are drawn under the old state first; the dirty flags then make the next
  // ApplyBlendState rebuild the state over this block.
  FlushVertexBatch();
  if (block != nullptr) ApplyBlock(*block, entriesAreHandles != 0, texturesOnly != 0);
  g_deviceStateCache.BlendDirty = 1;
  g_deviceStateCache.TextureChanged = 1;
  return 0;
}

int SetUserStateBlock(const BlendStateBlock* block, int texturesOnly) {
  FlushVertexBatch();
  // Switching off sets no dirty flag, so the computed state is applied again only once a flag or
  // Force is set.
  if (block == nullptr) {
    g_userBlock.On = 0;
    return 0;
  }
  g_userBlock.Block = *block;
  g_userBlock.TexturesOnly = texturesOnly;
  g_userBlock.On = 1;
  g_deviceStateCache.BlendDirty = 1;
  g_deviceStateCache.TextureChanged = 1;
  // The block is stored even without a device, and the call returns -1; later ApplyBlendState
  // calls apply it.
  if (g_deviceObjects.Device == nullptr) return -1;
  // The handle argument does not matter here, because the user-block path always resolves handles.
  ApplyBlendState(nullptr, 1, 0);
  return 0;
}
