// The record behind a graph handle, and the picture it shares. A graph is an image that
// can be drawn and drawn into; its pixels live in a GraphOriginal shared by the graph and
// every sub-graph cut from it. The original keeps them either as device textures cut into
// power-of-two pieces (device path) or as one software image (software path), chosen by
// the path the library runs on when the original is made.
//
// Records, originals and source-name blocks come from the tracked allocator, so a graph
// that is never deleted shows in the end-of-library dump.
#pragma once

#include <cstdint>
#include <vector>

#include "media/raster/raster_image.h"

// What kind of picture a graph was asked for: eleven bytes, in this order.
struct GraphFormatRequest {
  uint8_t DeviceTextures;   // 1 on the device path, 0 on the software path
  uint8_t AlphaChannel;
  uint8_t RenderTarget;     // the graph can be a draw target
  uint8_t MemoryImage;      // 1 on the software path
  uint8_t TextureFlag;      // from SetNewGraphTextureFlag
  uint8_t CompressionKind;  // 0 none, 1 to 5 DXT1 to DXT5
  uint8_t MipLevels;
  uint8_t AlphaTest;        // the transparent colour is cut by an alpha test
  uint8_t BitDepth;         // 16 or 32
  uint8_t BlendImage;       // 0
  uint8_t PaletteFlag;      // software path only
};
static_assert(sizeof(GraphFormatRequest) == 11, "the request is eleven bytes");

// One device texture of a picture. The three pointers are the device layer's own objects;
// the graph code only passes them on.
struct TexturePiece {
  void* Texture;
  void* Surface;            // level 0 of the texture
  void* RenderTargetExtra;
  int32_t X, Y;             // of the piece in the picture
  int32_t UsedWidth;        // the part of the texture that holds picture pixels: the texture
  int32_t UsedHeight;       // size cut at the picture's right and bottom edge (0 past it)
  int32_t TextureWidth, TextureHeight;
};

// One picture, shared by a graph and every sub-graph cut from it.
struct GraphOriginal {
  uint32_t RefCount;        // 1 when made, +1 for each graph that shares it
  // Device path: the texture-format kind (0 to 13). Software path: 15 (16-bit), 16 (16-bit
  // with alpha), 17 (32-bit) or 18 (32-bit with alpha).
  uint32_t FormatKind;
  GraphFormatRequest Request;
  uint32_t TransparentColor;  // 0xRRGGBB, the library's transparent colour when made
  int32_t Width, Height;
  // Software path: the picture's software image, and the extra image that a render target
  // may keep (made by the draw-target code; null until then).
  RASTERIMG RasterView;
  RASTERIMG* RenderTargetExtra;
  // Device path: the mip level count and the pieces, laid out once when the original is
  // made (the drawing entries point into this vector, so it never grows afterwards).
  uint32_t MipLevelCount;
  std::vector<TexturePiece> Pieces;
};

// A source-name block: a reference count followed by the full path, NUL-terminated,
// shared by every graph cut from one file. The text starts right after the count.
struct GraphSourceName {
  int32_t RefCount;
};
inline char* SourceNameText(GraphSourceName* name) { return reinterpret_cast<char*>(name + 1); }
inline const char* SourceNameText(const GraphSourceName* name) { return reinterpret_cast<const char*>(name + 1); }

// One corner of a drawing entry: destination position and texture coordinates.
struct GraphDrawCorner {
  float X, Y, U, V;
};

// The device path's drawing entry: the part of one texture piece that the graph's
// rectangle touches, ready to be turned into vertices.
struct GraphDrawPiece {
  int32_t DestX, DestY;      // where the entry starts inside the graph
  int32_t SourceX, SourceY;  // where it starts inside the piece's texture
  int32_t Width, Height;
  GraphDrawCorner Corners[4];  // top-left, top-right, bottom-left, bottom-right
  // Per corner: 1 when it lies on or above the graph's diagonal from its bottom-left to
  // its top-right corner.
  uint8_t CornerAboveDiagonal[4];
  TexturePiece* Piece;
};

struct GraphRecord {
  uint32_t Check;            // the check number of the record's handle
  int32_t Handle;
  int32_t* LostFlag;         // the caller's word, set to 1 when the graph is deleted, or null
  GraphOriginal* Original;   // shared with sub-graphs
  int32_t Movie;             // the movie handle that feeds this graph, -1 when none
  GraphSourceName* SourceName;  // or null
  int32_t SourceX, SourceY;  // of the graph's top-left pixel in the file it was loaded from
  uint32_t LoadOption;       // handed to the image load when the graph is reloaded; 0
  int32_t StoreX, StoreY;    // of the graph's top-left pixel in its original
  int32_t Width;             // of the graph, pixels
  int32_t Height;
  void* OwnedBuffers[2];     // freed with the record; nothing fills them yet
  // The drawing tail. Software path: the graph's own view, a view of its rectangle in the
  // software image of its original. Device path: one entry per texture piece that the
  // graph's rectangle touches.
  RASTERIMG RasterView;
  std::vector<GraphDrawPiece> DrawPieces;
};
