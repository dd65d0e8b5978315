// The draw state: the one set of current drawing settings that every draw call reads,
// on the device path and on the software path alike, and its setters and queries. The
// software kernels read the blend mode, the blend parameter, the bright colour, the clip
// rectangle and the blend image from here once per call and never write them; the
// software draw entry points (media/raster/soft_draw.h) read the draw target image.
//
// The data comes in two kinds. DrawState holds the settings that graphics start resets:
// it is zero-filled as a whole and then given its defaults, together with the 3-D state
// (camera3d.h) and the graph-creation and mask settings. ScreenSettings holds what the
// reset keeps: the screen mode, the rendering path, the background colour. The screen
// images and the display-mode list live apart from both.
//
// Setters compare first and return 0 at once when nothing changes, so the game may call
// them before every draw. None of them draws, and none of them logs. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "media/core/math3d.h"

struct GraphRecord;
struct RasterImgView;

// One Z set: how a draw uses the depth buffer.
struct DrawZSettings {
  int32_t Enable;
  int32_t WriteEnable;
  int32_t Function;   // device comparison code; 4 (less or equal) by default
  int32_t DepthBias;
};

struct DrawState {
  // --- blend and colour ---
  int32_t BlendMode;     // 0..12, not clamped; the software kernels draw modes 0 to 4, 10 and 11
  int32_t BlendParam;    // 0..255, clamped by its setter
  uint32_t BrightColor;  // 0x00RRGGBB: byte 0 blue, byte 1 green, byte 2 red; white = 0xFFFFFF
  // Device path: the ARGB word the vertex writers put into each vertex, remade whenever
  // the blend mode, the parameter or the bright colour changes.
  uint32_t PackedDiffuse;

  // --- blend image ---
  int32_t BlendImage;           // graph handle, -1 for none
  int32_t BlendBorderPosition;  // 0..255
  int32_t BlendBorderRange;     // 0..255
  // Software path: the view of the blend graph's whole picture (the view its original
  // holds), or null when none is set. Its weights go through BlendImageThresholdTable
  // (media/raster/blend_tables.h), rebuilt whenever the blend image is set.
  RasterImgView* BlendImageView;
  // Device path: the blend graph's first texture, its size and the reciprocals, which
  // the vertex writers turn into the second set of texture coordinates.
  void* BlendImageTexture;
  float BlendImageWidth, BlendImageHeight;
  float BlendImageInvWidth, BlendImageInvHeight;

  // --- draw target ---
  int32_t DrawTarget;  // -2 back screen, -3 and -5 like -2, -4 front screen, or a graph handle
  // The software image that the software draw entry points draw into (the screen image
  // once the software path has started, a target graph's view, or the mask's), or null.
  RasterImgView* SoftDrawTargetImage;

  // --- clip rectangle (draw area) ---
  QzRect RequestedClipRect;  // the last four values given to SetDrawClipRect, as given
  // Normalised (left <= right, top <= bottom) and inside the draw target; right and
  // bottom exclusive. ClipRectF holds the same four values as floats.
  QzRect ClipRect;
  float ClipRectF[4];
  int32_t DrawAreaEmpty;  // the clip rectangle has no width or no height: draws draw nothing
  // Device path: the viewport matrix of the clip rectangle and its inverse, which the
  // composed device projection maps back through.
  QzMatrix DrawAreaViewport;
  QzMatrix DrawAreaViewportInverse;

  // --- sampling and depth ---
  int32_t FilterMode;      // 0 nearest, 1 bilinear, 2 anisotropic
  int32_t MaxAnisotropy;   // 1 by default
  DrawZSettings Z2D;       // the Z set of 2-D draws
  DrawZSettings Z3D;       // the Z set of 3-D draws
  int32_t AddressU[8];     // texture addressing per sampler; 3 (clamp) by default
  int32_t AddressV[8];
  int32_t CullMode;        // 0 none

  // --- fog ---
  int32_t FogEnable;
  int32_t FogMode;         // 0 none, 1 exponential, 2 exponential squared, 3 linear
  uint32_t FogColor;       // 0xFFRRGGBB
  float FogStart, FogEnd;

  // --- matrices (row-major, used with row vectors) ---
  QzMatrix World, View, Projection, Viewport;
  // Set once the device holds the matrix.
  int32_t DeviceHoldsWorld, DeviceHoldsView, DeviceHoldsProjection, DeviceHoldsViewport;
};
static_assert(std::is_trivially_copyable_v<DrawState>, "the draw state is reset by zero-filling it");

extern DrawState g_drawState;

// What the reset of the draw state keeps: the screen mode and the path the library draws
// on, written by graphics start and the device start-up, read by everything that draws.
struct ScreenSettings {
  // Screen width, height, bits per pixel and refresh rate; 0 until graphics start stores
  // them (or the library's start sets the wanted size).
  int32_t Width, Height, ColorDepth, RefreshRate;
  int32_t Doubled320x240;       // a 320x240 screen was asked for and is shown doubled
  int32_t PixelDoubling;        // a 320x240 full screen shown on a 640x480 display mode
  int32_t RenderingPathInUse;   // 1 while the device path runs, 0 on the software path
  int32_t DeviceRenderingAllowed;  // 1 unless SelectRenderingPath(0) came before init
  // The colour the screen is cleared to, each 0..255; black.
  int32_t BackgroundRed, BackgroundGreen, BackgroundBlue;
};

extern ScreenSettings g_screenSettings;

// --- blend and colour ---

// Nothing when both equal the stored values (the parameter compared as given, before it
// is clamped to 0..255). The blend states follow at the next draw.
int SelectBlendMode(int mode, int param);
// Each channel clamped to 0..255.
int SetBrightRgb(int red, int green, int blue);
// The low 24 bits of 0xRRGGBB, not clamped.
int SetBrightPacked(uint32_t rgb);
// -1 clears the blend image; any other handle must be a live graph (else -1 and nothing
// changes). Position and range are clamped to 0..255. On the device path the graph must
// hold device textures. Nothing when all three equal the stored values as given.
int SetBlendImage(int handle, int borderPosition, int borderRange);
// 0 when the current blend image is a live graph at least as wide and as high as the
// graph; -1 otherwise (also when no blend image is set).
int BlendImageFitsGraph(const GraphRecord* record);

// --- draw area ---

// The draw area, normalised and cut to the draw target. -1 when the draw target is a graph
// that is not live, or on the device path without a device; the requested rectangle is
// stored in any case.
int SetDrawClipRect(int x1, int y1, int x2, int y2);
// The size of a draw target: the screen's for -2 to -5, a live graph's own; -1 otherwise.
int QueryDrawTargetSize(int target, int* width, int* height);
// The viewport matrix of a draw area: centred on it, its full width and height.
void BuildDrawAreaViewportMatrix(const QzRect& area, QzMatrix* out);
// What the device's projection transform always is: projection x viewport x the inverse
// of the draw-area viewport, so that a scene lands on the same screen pixels whatever the
// clip rectangle cuts out of it.
void ComposeDeviceProjection(const QzMatrix& projection, const QzMatrix& viewport, const QzMatrix& drawAreaInverse,
                             QzMatrix* out);

// --- sampling and fog ---

int SetDrawFilterMode(int mode);
int GetDrawFilterMode();
int SelectFogMode(int mode);
int SetFogColorRgb(int red, int green, int blue);
int SetFogDistanceRange(float start, float end);

// --- matrices ---
// Each flushes the pending device vertices, stores the matrix and brings the combined
// transform up to date; on the device path it then reaches the device.

int SetWorldMatrix(const QzMatrix* matrix);
int StoreViewMatrix(const QzMatrix* matrix);
int StoreProjectionMatrix(const QzMatrix* matrix);
int StoreViewportMatrix(const QzMatrix* matrix);

// --- rendering path ---

// -1 once the library is initialised; else 0 asks for the software path at graphics start.
int SelectRenderingPath(int flag);
int IsDeviceRenderingAllowed();
// 1 while the device path runs, 0 on the software path.
int GetRenderingPathInUse();

// --- colour values of the screen format ---

// R5G6B5 on a 16-bit screen, 0xFFRRGGBB otherwise: each channel cut to the format's
// width, and the bits outside the channels set.
uint32_t ComposeColorValue(int red, int green, int blue);
// The channels of a colour value of the screen format, each widened to 0..255; any out
// pointer may be null. 0.
int SplitColorValue(uint32_t value, int* red, int* green, int* blue);

// --- screen queries ---

// -2 and -4 give the screen size, a live graph its own (0); anything else -1. Either out
// pointer may be null.
int QueryGraphExtent(int handle, int* width, int* height);
// 320 x 240 while the 320x240 screen is shown doubled, else the stored size; the stored
// depth. Any out pointer may be null. 0.
int QueryScreenState(int* width, int* height, int* depth);
// The stored size with 640 for a width of 0 and 480 for a height of 0.
int QueryScreenSizeDefaulted(int* width, int* height);
// The screen colour depth in bits per pixel; 16 while none is set.
int QueryColorDepth();
int IsFullScreenMode();
int IsGraphHandleValid(int handle);
// The wanted screen size and the pixel-doubling flag that the library's start may set.
int SetWantedScreenSize(int width, int height);
int SetPixelDoublingFlag(int flag);
int GetPixelDoublingFlag();
// The object that times the vertical blank while graphics runs; null otherwise.
void* GetDirectDrawObject();

// --- display modes: entries of four ints {width, height, bits per pixel, refresh rate} ---

// (Re)builds the list from the display modes of 16 bits per pixel or more.
int BuildDisplayModeList();
// Forgets the list; the next query builds it again.
void FreeDisplayModeList();
// The number of listed modes (the list is built on first use).
int CountDisplayModes();
// Copies entry `index`; an index outside the list fills all four words with -1. Returns entry.
int* GetDisplayModeEntry(int index, int entry[4]);
// 1 when a listed mode has exactly that size and depth (the refresh rate is not compared).
int IsDisplayModeListed(int width, int height, int depth);

// --- device dialog-box mode ---

int SetDeviceDialogBoxMode(int flag);
// Device path only: dialog-box mode off, then on again when flag is nonzero.
int RefreshDialogBoxMode(int flag);

// --- small helpers that other modules call ---

// The answer of several constant queries and notifications that do nothing here.
int ReturnZero();
float* MakeVector4(float* out, float x, float y, float z, float w);
// Zero-fills the movie code's parameter record and returns it.
template <typename Record>
Record* ResetParamBlock(Record* block) {
  static_assert(std::is_trivially_copyable_v<Record>, "the parameter record is plain data");
  std::memset(static_cast<void*>(block), 0, sizeof(Record));
  return block;
}
