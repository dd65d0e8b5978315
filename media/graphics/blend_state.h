// The blend-state machine and the draw settings of the device path. A device draw does
// not set device states itself: just before it queues its vertices it calls
// ApplyDrawSettings, which compares the draw state with what the device holds and, when a
// blend input changed, runs ApplyBlendState. That step turns the blend mode, the
// texture's transparency kind, the bright colour, the blend parameter and the blend image
// into render states, texture-stage operations and stage textures, all through the state
// cache. A caller's block of states can replace the computed one.
//
// Also here: the default device states, the set-up of the device draw state at graphics
// start and its restore after a device rebuild. Main thread only.
#pragma once

#include <cstdint>

#include "media/graphics/device_state_cache.h"

// A block of blend states: the render states, then up to eight stages. -1 in the source
// blend, destination blend and blend operation leaves the device's value; -1 in a stage's
// coordinate set or operation leaves that value.
struct BlendStateBlock {
  int32_t AlphaTestEnable, AlphaRef, AlphaFunc, AlphaBlendEnable;
  uint32_t TextureFactor;
  int32_t SrcBlend, DestBlend, BlendOp;
  int32_t StageCount;  // 0 to 8
  StageEntry Stages[8];
};

// One row of the blend-mode table: the blend factors and operation, and the family of
// stage sets the mode draws with (0 plain, 1 blended towards the texture factor, 2 the
// inverted texture).
struct BlendModeRow {
  int32_t SrcBlend, DestBlend, Kind, BlendOp;
};
inline constexpr int kBlendModeCount = 13;
extern const BlendModeRow kBlendModeTable[kBlendModeCount];

// The 60 stage presets, numbered t + 3 (b + 2a + 4g + 8k): t the transparency kind (0 none,
// 1 alpha channel, 2 colour key), b alpha modulation, a colour modulation, g a blend image
// (then k = 0), k the mode's family. Presets 36 to 47 are never chosen and hold no stage.
inline constexpr int kStagePresetCount = 60;
const BlendStateBlock& StagePreset(int p);
inline constexpr int StagePresetNumber(int t, int b, int a, int g, int k) { return t + 3 * (b + 2 * a + 4 * g + 8 * k); }

// The two bytes of a graph original's texture description the draw settings read.
struct DrawTextureInfo {
  uint8_t HasAlphaChannel;
  uint8_t HasColorKey;
};

// Flag bits of ApplyDrawSettings.
enum DrawSettingsFlag : int {
  kDrawTransparent = 0x1,
  kDrawKeyByAlphaTest = 0x2,  // a colour key may be cut by the alpha test (nearest filtering)
  kDrawGouraud = 0x8,
  kDrawColorModulation = 0x20,
  kDrawAlphaModulation = 0x40,
  kDrawFog = 0x80,
  kDrawKeepBlendState = 0x100,
  kDrawLighting = 0x200,
  kDrawSpecular = 0x400,
  kDraw3dZ = 0x800,
  kDrawOwnAddressing = 0x1000,
  kDrawKeepShaders = 0x2000,
};

// Called by every device draw before it queues vertices: texture and info of the piece to
// draw (both null for untextured shapes) and the flag bits above.
void ApplyDrawSettings(const DrawTextureInfo* info, void* texture, int flags);
// The last draw settings applied within the current scene (cleared when a scene begins).
struct LastDrawSettings {
  const DrawTextureInfo* Info;
  void* Texture;
  int32_t Flags;
};
extern LastDrawSettings g_lastDrawSettings;

// Applies a caller's block when given; else the stored user block when one is on; else the
// state computed from the blend inputs. In a block whose entries are graph handles each
// stage texture is the first piece texture of the graph's original (a dead handle: none).
// 0, or -1 without a device or when nothing is to be applied.
int ApplyBlendState(const BlendStateBlock* block, int entriesAreHandles, int texturesOnly);
// Applies a caller's block at once (the pending vertices drawn first), then marks the
// blend state to be applied anew by the next ordinary draw.
int ApplyBlendStateForTexture(const BlendStateBlock* block, int texturesOnly, int entriesAreHandles);
// Null switches the stored block off; a block is copied, switched on and applied (its stage
// textures are graph handles), and every draw applies it until it is switched off.
int SetUserStateBlock(const BlendStateBlock* block, int texturesOnly);

// Flushes the batch and sets the states every device draw relies on: addressing of samplers
// 0 to 3, coordinate sets of stages 0 to 3, shade mode and lighting from the cache, no
// culling, no dithering, the first shader constants; shaders unbound. -1 without a device.
int SetDefaultDeviceStates();
