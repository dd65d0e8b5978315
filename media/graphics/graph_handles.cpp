// The graph table, the making of graphs from settings, images and other graphs, and their
// deletion.
#include "media/graphics/graph_handles.h"

#include <algorithm>
#include <climits>
#include <new>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/window.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/texture_pieces.h"
#include "media/sound/sound_system.h"

namespace {

// Keeps a fixed table of graph records, indexed by the low 16 bits of a handle, with an 11-bit
// check number above them so that a handle whose record was deleted no longer resolves once the
// slot is reused. AddGraphHandle takes a slot and an empty record; SetUpGraphImage then builds the
// shared GraphOriginal from the creation settings, on the device-texture or the software path, and
// builds the drawing tail, deleting the handle on any failure. The image calls size a graph for a
// decoded image and fill it through ReloadGraphPixels. MakeSubGraph and
// CreateDividedGraphsFromImage cut graphs that share one original. DeleteGraphHandle clears
// draw-state pointers into the graph, drops its shares of the original and the source name, and
// lowers the high-water mark.
GraphRecord* g_graphs[kMaxGraphHandles];
// Live records; when it reaches kMaxGraphHandles, AddGraphHandle ends the program, so the slot
// search there always finds a free slot.
int g_graphCount = 0;
// One past the highest slot in use; new records take this slot until it reaches the end of the
// table.
int g_graphHighWater = 0;
// Given to the next record, so two records that follow each other in one slot get different check
// numbers.
uint32_t g_graphCheckCounter = 0;  // 0 to 2047, then back to 0

// Bits 0 to 15; a value of 32768 or more is turned away by the range check in LookupGraphRecord.
int SlotOf(int handle) { return handle & 0xFFFF; }

// The mip level count as a request byte holds it.
uint8_t RequestMipLevels(int mipLevels) { return static_cast<uint8_t>(mipLevels == -1 ? 1 : mipLevels); }

// Frees by the path recorded in the request: device textures, or the software view. Render-target
// extras go first on both paths.
void DestroyOriginal(GraphOriginal* original) {
  ReleaseRenderTargetExtras(original);
  if (original->Request.DeviceTextures) {
    ReleaseOriginalTextures(original);
  } else {
    ReleaseRasterImgView(&original->RasterView);
  }
  // Built by placement new in tracked memory, so the destructor is run by hand to free Pieces
  // before the block goes.
  original->~GraphOriginal();
  QZ_FREE(original);
}

// The original's software image: a view of a new block in the request's depth, keyed by
// the transparent colour.
int MakeSoftwareImage(GraphOriginal* original, int paletteFlag) {
  // Example: a 16-bit request with alpha gives kind 0 and FormatKind 15 + 1 = 16; a 32-bit request
  // without alpha gives kind 1 and FormatKind 17.
  const int alpha = original->Request.AlphaChannel;
  const int kind = original->Request.BitDepth == 16 ? 0 : 1;
  original->FormatKind = (kind == 0 ? 15 : 17) + alpha;
  const uint32_t colour = original->TransparentColor;
  // A palette image is keyed by 0xFFFF. Otherwise the 0xRRGGBB colour is split into its channels
  // and converted to the pixel format with alpha 255.
  const uint32_t key = paletteFlag ? 0xFFFFu
                                   : ColorValueForFormat(RasterImgPixelFormat(kind, alpha, 0), (colour >> 16) & 0xFF,
                                                         (colour >> 8) & 0xFF, colour & 0xFF, 255);
  return InitRasterImg(&original->RasterView, original->Width, original->Height, -1, key, kind, paletteFlag, alpha, 0,
                       nullptr);
}

// The original's texture pieces: laid out for its size, then made by the device.
int MakeDeviceTextures(GraphOriginal* original) {
  original->FormatKind = static_cast<uint32_t>(TextureFormatKindForRequest(original->Request));
  original->MipLevelCount = original->Request.MipLevels;
  // A failed allocation in the layout is turned into the log call's result, so no exception leaves
  // the graph code.
  try {
    original->Pieces = LayoutTexturePieces(original->Width, original->Height, original->Request.RenderTarget);
  } catch (const std::bad_alloc&) {
    return WriteLog("グラフィックのオリジナル画像データ保存用メモリの確保に失敗しました\n");
  }
  return CreateOriginalTextures(original);
}

}  // namespace

int AddGraphHandle() {
  if (g_graphCount == kMaxGraphHandles) TerminateAndExit("グラフィックの数が許容量を越えました終了します");
  int slot = g_graphHighWater;
  // Once the high-water mark has reached the end, the first empty slot from 0 is taken; the count
  // check above guarantees that one exists.
  if (slot == kMaxGraphHandles) {
    slot = 0;
    while (g_graphs[slot] != nullptr) ++slot;
  }
  void* memory = QZ_ALLOC_ZEROED(sizeof(GraphRecord));
  if (memory == nullptr) TerminateAndExit("メモリの確保に失敗しました");
  // The block is zeroed and the record value-initialised, so every pointer starts null and
  // LostFlag, SourceName and Original need no reset.
  auto* record = new (memory) GraphRecord{};
  record->Check = g_graphCheckCounter;
  g_graphCheckCounter = (g_graphCheckCounter + 1) & 0x7FF;
  // Example: check 5 in slot 3 gives (0x805 << 16) | 3 = 0x08050003; the 0x800 bit becomes the
  // type bit 0x08000000.
  record->Handle = static_cast<int32_t>(((record->Check | 0x800) << 16) | static_cast<uint32_t>(slot));
  // -1 lets DeleteGraphHandle call CloseMovie for every graph, with or without a movie.
  record->Movie = -1;
  g_graphs[slot] = record;
  ++g_graphCount;
  // Reusing a lower slot leaves the mark where it is.
  if (slot == g_graphHighWater) ++g_graphHighWater;
  return record->Handle;
}

GraphRecord* LookupGraphRecord(int handle) {
  // The mask covers bits 27 to 30; only bit 27, set by the 0x800 in the handle, may be on.
  if (handle < 0 || (handle & 0x78000000) != kGraphHandleType) return nullptr;
  const int slot = SlotOf(handle);
  if (slot >= kMaxGraphHandles) return nullptr;
  GraphRecord* record = g_graphs[slot];
  // Bits 16 to 26 hold the check number; a handle left over from an earlier record of the slot
  // fails here.
  if (record == nullptr || ((static_cast<uint32_t>(handle) >> 16) & 0x7FF) != record->Check) return nullptr;
  return record;
}

int GetGraphCount() { return g_graphCount; }
int GetGraphHighWater() { return g_graphHighWater; }

GraphRecord* GraphRecordAtSlot(int slot) { return slot >= 0 && slot < kMaxGraphHandles ? g_graphs[slot] : nullptr; }

int SetUpGraphImage(int handle, int width, int height, int alphaChannel, int paletteFlag, int compressionKind,
                    int mipLevels) {
  GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr) return -1;
  // A picture of no pixels would give an 8-pixel texture or a view of nothing.
  if (width < 1 || height < 1) {
    DeleteGraphHandle(handle);
    return -1;
  }

  // The path is fixed when the original is made and decides how DestroyOriginal frees it later.
  const int devicePath = GetRenderingPathInUse() == 1 ? 1 : 0;
  GraphFormatRequest request{};
  request.DeviceTextures = static_cast<uint8_t>(devicePath);
  request.TextureFlag = static_cast<uint8_t>(g_graphSettings.TextureFlag != 0);
  request.CompressionKind = static_cast<uint8_t>(compressionKind);
  request.MipLevels = RequestMipLevels(mipLevels);
  // A render target is always a texture without compression or mips; AlphaChannel and AlphaTest
  // stay 0 from the zeroed request.
  if (g_graphSettings.RenderTarget == 1) {
    request.RenderTarget = 1;
    request.TextureFlag = 1;
    request.CompressionKind = 0;
    request.MipLevels = 0;
  } else {
    request.AlphaChannel = static_cast<uint8_t>(alphaChannel != 0);
    request.AlphaTest = static_cast<uint8_t>(g_graphSettings.AlphaTest != 0);
  }
  if (devicePath) {
    // Example: with no depth setting, alphaChannel 1 gives 32 bits; any other value gives the
    // screen depth.
    request.BitDepth = static_cast<uint8_t>(g_graphSettings.BitDepth != 0 ? g_graphSettings.BitDepth
                                            : alphaChannel == 1          ? 32
                                                                         : QueryColorDepth());
    // An alpha channel takes the place of the alpha test on the device path.
    if (request.AlphaChannel) request.AlphaTest = 0;
  } else {
    // The software path always makes a memory image that can be drawn into, with no textures or
    // mips.
    request.BitDepth =
        static_cast<uint8_t>(g_graphSettings.BitDepth != 0 ? g_graphSettings.BitDepth : QueryColorDepth());
    request.MemoryImage = 1;
    request.RenderTarget = 1;
    request.TextureFlag = 0;
    request.MipLevels = 0;
    request.AlphaTest = 0;
    request.PaletteFlag = static_cast<uint8_t>(paletteFlag != 0);
  }

  void* memory = QZ_ALLOC_ZEROED(sizeof(GraphOriginal));
  if (memory == nullptr) {
    WriteLog("グラフィックのオリジナル画像データ保存用メモリの確保に失敗しました\n");
    DeleteGraphHandle(handle);
    return -1;
  }
  GraphOriginal* original = new (memory) GraphOriginal{};
  // This graph's share; ShareGraphOriginal adds one for each sub-graph.
  original->RefCount = 1;
  original->Request = request;
  original->TransparentColor = g_graphSettings.TransparentColor;
  original->Width = width;
  original->Height = height;
  // Attached before the pixels are made, so the deletion on a failure below also frees the
  // original.
  record->Original = original;
  record->StoreX = record->StoreY = 0;
  record->Width = width;
  record->Height = height;

  if (devicePath) {
    if (MakeDeviceTextures(original) != 0) {
      DeleteGraphHandle(handle);
      return -1;
    }
  } else if (MakeSoftwareImage(original, request.PaletteFlag) != 0) {
    WriteLog("メモリイメージの作成に失敗しました\n");
    DeleteGraphHandle(handle);
    return -1;
  }

  // Built last: the entries point into pixels that exist only now.
  if (BuildGraphDrawInfo(handle) != 0) {
    DeleteGraphHandle(handle);
    return -1;
  }
  return 0;
}

int MakeBlankGraph(int width, int height) {
  // Checked before a handle is taken, so a bad size takes no slot.
  if (width < 1 || height < 1) return -1;
  WaitWhileInactive();
  const int handle = AddGraphHandle();
  if (SetUpGraphImage(handle, width, height, g_graphSettings.BlankGraphAlpha, 0, 0, -1) != 0) return -1;
  return handle;
}

int AllocGraphForBaseImage(const BaseImage* image, const BaseImage* alphaImage) {
  if (!IsGraphicsInitialised() || image == nullptr) return -1;
  WaitWhileInactive();
  // A mismatched alpha image is turned away before a handle is taken.
  if (alphaImage != nullptr && (alphaImage->Width != image->Width || alphaImage->Height != image->Height)) return -1;
  const bool imageAlpha = image->Format.AlphaWidth != 0 || alphaImage != nullptr;
  // A one-byte image with no alpha of any kind becomes a palette graph.
  const int palette = image->Format.BytesPerPixel == 1 && !imageAlpha ? 1 : 0;
  // A MipCount of 0 becomes -1, which RequestMipLevels turns into 1.
  const int mipLevels = image->MipCount != 0 ? static_cast<int>(image->MipCount) : -1;
  const int handle = AddGraphHandle();
  if (SetUpGraphImage(handle, image->Width, image->Height, imageAlpha ? 1 : 0, palette,
                      static_cast<int>(image->Format.BlockKind), mipLevels) != 0) {
    return -1;
  }
  return handle;
}

int ReloadGraphPixels(const BaseImage* image, const BaseImage* alphaImage, const QzRect* sourceRect, int destX,
                      int destY, int handle, uint32_t loadOption, const char* sourceName) {
  if (!IsGraphicsInitialised()) return -1;
  GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr) return -1;
  // The name is stored before the upload, even when the upload then fails.
  SetGraphSourceName(handle, sourceName, -1);
  // Example: a source rectangle starting at left 64 with destX 0 places the graph's first pixel at
  // 64 in the file.
  record->SourceX = sourceRect != nullptr ? sourceRect->left - destX : 0;
  record->SourceY = sourceRect != nullptr ? sourceRect->top - destY : 0;
  record->LoadOption = loadOption;
  return UploadImageToTextures(handle, sourceRect, destX, destY, image, alphaImage,
                               record->Original != nullptr ? record->Original->Request.BlendImage : 0, 1, 0);
}

int ReloadGraphPixelsAt(const BaseImage* image, const BaseImage* alphaImage, int x, int y, int handle,
                        uint32_t loadOption, const char* sourceName) {
  const GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr) return -1;
  // Example: a 32 by 32 graph read at 64, 0 takes the rectangle 64, 0 to 96, 32.
  const QzRect rect{x, y, x + record->Width, y + record->Height};
  return ReloadGraphPixels(image, alphaImage, &rect, 0, 0, handle, loadOption, sourceName);
}

namespace {

// Mirrors the image and its alpha image left to right (a second call puts them back).
void MirrorBoth(BaseImage* image, BaseImage* alphaImage) {
  MirrorBaseImage(image);
  if (alphaImage != nullptr) MirrorBaseImage(alphaImage);
}

void UpdateUnusedBits(BaseImage* image, BaseImage* alphaImage) {
  UpdateUnusedBitMask(&image->Format);
  if (alphaImage != nullptr) UpdateUnusedBitMask(&alphaImage->Format);
}

}  // namespace

int CreateGraphFromImage(BaseImage* image, BaseImage* alphaImage, int, int mirrorA, int mirrorB) {
  if (image == nullptr) return -1;
  UpdateUnusedBits(image, alphaImage);
  // Mirroring needs both flags at 1; the second MirrorBoth below gives the caller the image back
  // unchanged.
  const bool mirror = mirrorA == 1 && mirrorB == 1;
  if (mirror) MirrorBoth(image, alphaImage);
  const int handle = AllocGraphForBaseImage(image, alphaImage);
  if (handle != -1) ReloadGraphPixelsAt(image, alphaImage, 0, 0, handle, 0, nullptr);
  if (mirror) MirrorBoth(image, alphaImage);
  return handle;
}

int WriteBaseImageToGraph(BaseImage* image, BaseImage* alphaImage, int handle, int, int mirrorA, int mirrorB) {
  if (image == nullptr) return -1;
  UpdateUnusedBits(image, alphaImage);
  const GraphRecord* record = LookupGraphRecord(handle);
  // Only an image of exactly the graph's size is taken; there is no scaling or cropping.
  if (record == nullptr || record->Width != image->Width || record->Height != image->Height) return -1;
  if (alphaImage != nullptr && (alphaImage->Width != image->Width || alphaImage->Height != image->Height)) return -1;
  const bool mirror = mirrorA == 1 && mirrorB == 1;
  if (mirror) MirrorBoth(image, alphaImage);
  ReloadGraphPixelsAt(image, alphaImage, 0, 0, handle, 0, nullptr);
  if (mirror) MirrorBoth(image, alphaImage);
  return 0;
}

int MakeSubGraph(int x, int y, int width, int height, int handle) {
  const GraphRecord* parent = LookupGraphRecord(handle);
  if (parent == nullptr) return -1;
  if (x < 0 || y < 0 || x >= parent->Width || y >= parent->Height) return -1;
  // A graph of no pixels would be a view of a negative size.
  if (width < 1 || height < 1) return -1;
  // Done in 64 bits. Example: parent width 100, x 90 and width 32 give a width of 10.
  width = static_cast<int>(std::min<int64_t>(width, int64_t{parent->Width} - x));
  height = static_cast<int>(std::min<int64_t>(height, int64_t{parent->Height} - y));
  const int sub = AddGraphHandle();
  // The new handle is deleted here when the share fails, so the caller gets -1 and nothing to
  // free.
  if (ShareGraphOriginal(sub, handle, x, y, width, height) != 0) {
    DeleteGraphHandle(sub);
    return -1;
  }
  return sub;
}

int CreateDividedGraphsFromImage(BaseImage* image, BaseImage* alphaImage, int allNum, int xNum, int yNum, int sizeX,
                                 int sizeY, int* handles, int flag, int reverse, int mirror) {
  // The handle array may be null only when no handle is asked for.
  if (handles == nullptr && allNum > 0) return -1;
  // Every piece is a sub-graph of this whole graph and holds a share of its original.
  const int whole = CreateGraphFromImage(image, alphaImage, flag, reverse, mirror);
  if (whole == -1) return -1;
  int made = 0;
  bool failed = false;
  // The failed test stops the rows; the break below leaves only the inner loop.
  for (int row = 0; row < yNum && made < allNum && !failed; ++row) {
    const int64_t y = int64_t{row} * sizeY;
    for (int column = 0; column < xNum && made < allNum; ++column) {
      // Example: with reverse 1, xNum 4 and sizeX 32, the columns start at x 96, 64, 32 and 0.
      const int64_t x = reverse == 1 ? (int64_t{xNum} - 1 - column) * sizeX : int64_t{column} * sizeX;
      // A position beyond int range counts as a failed cut.
      const bool inRange = x >= 0 && x <= INT_MAX && y >= 0 && y <= INT_MAX;
      const int sub = inRange ? MakeSubGraph(static_cast<int>(x), static_cast<int>(y), sizeX, sizeY, whole) : -1;
      if (sub == -1) {
        failed = true;
        break;
      }
      handles[made++] = sub;
    }
  }
  if (failed) {
    WriteLog("グラフィックの分割に失敗しました in CreateDividedGraphsFromImage\n");
    for (int i = 0; i < made; ++i) DeleteGraphHandle(handles[i]);
    DeleteGraphHandle(whole);
    return -1;
  }
  // The grid may hold fewer pictures than were asked for: the caller's other entries name
  // no graph.
  for (int i = made; i < allNum; ++i) handles[i] = -1;
  // Its pixels stay alive through the shares that the sub-graphs hold.
  DeleteGraphHandle(whole);
  return 0;
}

int DeleteGraphHandle(int handle, int) {
  GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr) return -1;
  CloseMovie(record->Movie);

  // A draw state still pointing at the graph's view would draw into freed memory: draws
  // then draw nothing until another target is set.
  if (g_drawState.SoftDrawTargetImage == &record->RasterView) g_drawState.SoftDrawTargetImage = nullptr;
  // The blend image points into the blend graph's picture, which may go with this graph:
  // deleting the blend graph clears the blend image first.
  const bool lastOfPicture = record->Original != nullptr && record->Original->RefCount == 1;
  if (g_drawState.BlendImage == handle || g_drawState.BlendImageView == &record->RasterView ||
      (lastOfPicture && g_drawState.BlendImageView == &record->Original->RasterView)) {
    g_drawState.BlendImage = -1;
    g_drawState.BlendImageView = nullptr;
    // On the device path the blend texture is deselected as well.
    if (GetRenderingPathInUse() == 1) {
      SelectBlendImageTexture(nullptr, -1, -1);
      g_drawState.BlendImageTexture = nullptr;
    }
  }
  // The view looks into the original's image, so it is released before the original can be freed.
  ReleaseRasterImgView(&record->RasterView);

  if (GraphOriginal* original = record->Original; original != nullptr) {
    // The last graph sharing the original frees it.
    if (--original->RefCount == 0) DestroyOriginal(original);
    record->Original = nullptr;
  }
  for (void*& buffer : record->OwnedBuffers) {
    if (buffer != nullptr) QZ_FREE(buffer);
    buffer = nullptr;
  }
  // With no name and -1, the graph's share of its source name is dropped and it keeps none.
  SetGraphSourceName(handle, nullptr, -1);

  const int slot = SlotOf(handle);
  g_graphs[slot] = nullptr;
  --g_graphCount;
  // Example: slots 0, 1 and 4 in use and a mark of 5; deleting slot 4 walks down past the empty
  // slots 3 and 2 and leaves 2.
  if (slot + 1 == g_graphHighWater) {
    int top = slot;
    while (top > 0 && g_graphs[top - 1] == nullptr) --top;
    g_graphHighWater = g_graphCount == 0 ? 0 : top;
  }
  // Set only after the record has left the table.
  if (record->LostFlag != nullptr) *record->LostFlag = 1;
  record->~GraphRecord();
  QZ_FREE(record);
  return 0;
}

int DeleteAllGraphs() {
  if (!IsGraphicsInitialised()) return 0;
  for (int slot = 0; slot < g_graphHighWater; ++slot) {
    // Deleting may lower the high-water mark during the loop, which then ends once no higher slot
    // is in use.
    if (g_graphs[slot] != nullptr) DeleteGraphHandle(g_graphs[slot]->Handle);
  }
  return 0;
}
