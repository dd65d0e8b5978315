/*
 * Keeps the library-wide graph-creation settings in one global block. Each setter stores its
 * argument unchanged and answers 0, and each getter reads the value back. ResetGraphCreateSettings
 * zero-fills the block except AlphaTest, which starts at 1. SetTransparentColor packs a colour
 * into 0xRRGGBB form. TextureFormatKindForRequest turns a format request into a kind index.
 */
#include "media/graphics/graph_settings.h"

#include "media/graphics/draw_state.h"

GraphCreateSettings g_graphSettings = {.AlphaTest = 1};

void ResetGraphCreateSettings() { g_graphSettings = GraphCreateSettings{.AlphaTest = 1}; }

int SetNewGraphBitDepth(int bits) {
  g_graphSettings.BitDepth = bits;
  return 0;
}
int GetNewGraphBitDepth() { return g_graphSettings.BitDepth; }

int SetNewGraphRenderTarget(int flag) {
  g_graphSettings.RenderTarget = flag;
  return 0;
}
int GetNewGraphRenderTarget() { return g_graphSettings.RenderTarget; }

int SetNewGraphAlphaTest(int flag) {
  g_graphSettings.AlphaTest = flag;
  return 0;
}
int GetNewGraphAlphaTest() { return g_graphSettings.AlphaTest; }

int SetBlankGraphAlpha(int flag) {
  g_graphSettings.BlankGraphAlpha = flag;
  return 0;
}
int GetBlankGraphAlpha() { return g_graphSettings.BlankGraphAlpha; }

int SetNewGraphTextureFlag(int flag) {
  g_graphSettings.TextureFlag = flag;
  return 0;
}
int GetNewGraphTextureFlag() { return g_graphSettings.TextureFlag; }

int GetMovieGraphCreateFlag() { return g_graphSettings.MovieGraph; }

int SetTransparentColor(int red, int green, int blue) {
  if (QueryColorDepth() == 8) return 0;
  // Each channel is masked to its low 8 bits before it is shifted. So (255, 128, 0) gives
  // 0xFF8000, and a red of 300 (0x12C) adds only 0x2C.
  g_graphSettings.TransparentColor = (static_cast<uint32_t>(red & 0xFF) << 16) |
                                     (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
  return 0;
}

int TextureFormatKindForRequest(const GraphFormatRequest& request) {
  if (request.CompressionKind >= 1 && request.CompressionKind <= 5) return 5 + request.CompressionKind;
  // Any depth other than 16, including the default 0, counts as wide. A 32-bit render target with
  // no alpha therefore gives 11 + 1 = 12, while any render target with alpha gives 13 at either
  // depth.
  const int wide = request.BitDepth == 16 ? 0 : 1;
  if (request.RenderTarget) return (request.AlphaChannel || request.AlphaTest) ? 13 : 11 + wide;
  if (request.AlphaChannel) return 2 + wide;
  if (request.AlphaTest) return 4 + wide;
  return wide;
}
