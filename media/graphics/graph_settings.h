// The graph-creation settings: library-wide choices that decide what kind of graph the
// creation calls make from now on. Graphics start puts them back to their defaults.
#pragma once

#include <cstdint>

#include "media/graphics/graph_record.h"

struct GraphCreateSettings {
  int32_t BitDepth;         // 0: chosen by the graph code from the screen and the alpha channel
  int32_t RenderTarget;     // graphs can be draw targets
  int32_t AlphaTest;        // the transparent colour is cut by an alpha test; 1 by default
  int32_t BlankGraphAlpha;  // blank graphs get an alpha channel
  int32_t TextureFlag;      // copied into the request
  int32_t MovieGraph;       // 1 only while the graph of a movie is being made
  uint32_t TransparentColor;  // 0xRRGGBB
  // Every axis of a device picture in one texture where the device allows. No call sets
  // it; the texture piece split reads it.
  int32_t SingleTexture;
};

extern GraphCreateSettings g_graphSettings;

// Graphics start: every setting back to its default.
void ResetGraphCreateSettings();

// The setters answer 0.
int SetNewGraphBitDepth(int bits);
int GetNewGraphBitDepth();
int SetNewGraphRenderTarget(int flag);
int GetNewGraphRenderTarget();
int SetNewGraphAlphaTest(int flag);
int GetNewGraphAlphaTest();
int SetBlankGraphAlpha(int flag);
int GetBlankGraphAlpha();
int SetNewGraphTextureFlag(int flag);
int GetNewGraphTextureFlag();
int GetMovieGraphCreateFlag();
// The colour that counts as transparent in graphs made from now on; nothing is stored
// while the screen is 8-bit.
int SetTransparentColor(int red, int green, int blue);

// The texture-format kind (an index into the device's format table) of a request:
// compressed kinds 6 to 10; else by depth (16-bit or not), alpha channel, alpha test and
// render target.
int TextureFormatKindForRequest(const GraphFormatRequest& request);
