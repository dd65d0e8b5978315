// The device halves of the pixels of graph originals: the textures of an original's
// pieces made, zeroed, released and made again across a device rebuild; each graph's
// drawing entries, the part of every piece its rectangle touches; decoded pixels and
// movie frames put into the textures.
//
// An upload writes the pixels in the format the device holds the kind in (the device
// format table's descriptor), which may differ from the kind's own: a device without
// A4R4G4B4 keeps 16-bit alpha graphs as A8R8G8B8. Render-target textures cannot be
// locked, so their pixels go through a surface in system memory and UpdateSurface.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/expanded_image.h"
#include "media/graphics/format_tables.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/shader_handles.h"
#include "media/sound/sound_system.h"

namespace gfx = plat::gfx;

namespace {

gfx::Device* TheDevice() { return g_deviceObjects.Device; }
gfx::Texture* TextureOf(const TexturePiece& piece) { return static_cast<gfx::Texture*>(piece.Texture); }
gfx::Surface* SurfaceOf(const TexturePiece& piece) { return static_cast<gfx::Surface*>(piece.Surface); }

uint32_t DeviceFormatOf(const GraphOriginal& original) {
  return original.FormatKind < kTextureKindCount ? g_deviceFormatTable[original.FormatKind] : 0;
}

// The compression kind (1 to 5) of a device format, 0 for a plain one.
uint32_t DxtKindOf(uint32_t format) {
  static constexpr uint32_t kDxt[5] = {gfx::kFmtDxt1, gfx::kFmtDxt2, gfx::kFmtDxt3, gfx::kFmtDxt4, gfx::kFmtDxt5};
  for (uint32_t i = 0; i < 5; ++i) {
    if (kDxt[i] == format) return i + 1;
  }
  return 0;
}

// The bytes of one mip level of a block-compressed image: its 4 x 4 blocks, a partial
// block counting whole, 8 bytes each for DXT1 and 16 for the others.
int64_t CompressedLevelBytes(uint32_t kind, int64_t width, int64_t height) {
  return (std::max<int64_t>(width, 1) + 3) / 4 * ((std::max<int64_t>(height, 1) + 3) / 4) * (kind == 1 ? 8 : 16);
}

struct Span {
  int32_t left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

Span Intersect(const Span& a, const Span& b) {
  return Span{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Zeroes every level of a managed texture (at least level 0); a level that cannot be
// locked is left as the device made it.
void ZeroManagedTexture(gfx::Texture* texture, const TexturePiece& piece, uint32_t levels) {
  const uint32_t count = std::max<uint32_t>(levels, 1);
  for (uint32_t level = 0; level < count; ++level) {
    gfx::LockedRect locked{};
    if (texture->LockRect(level, &locked, nullptr, 0) != gfx::kOk) continue;
    std::memset(locked.Bits, 0, static_cast<size_t>(locked.Pitch) * static_cast<size_t>(piece.TextureHeight >> level));
    texture->UnlockRect(level);
  }
}

// Where one upload goes: the source rectangle already cut to the image, and its
// destination in the original's coordinates.
struct UploadPlan {
  const BaseImage* image;
  const BaseImage* alpha;
  QzRect source;
  int32_t destX, destY;  // of the source's top-left pixel, in the original
  int blendImageFlag, transFlag, addressing;
};

// The image pixel that lands on the original's pixel (x, y).
int32_t SourceX(const UploadPlan& p, int32_t x) { return p.source.left + (x - p.destX); }
int32_t SourceY(const UploadPlan& p, int32_t y) { return p.source.top + (y - p.destY); }

// The region of one piece that an upload may write, in the original's coordinates: all of
// its used part (addressing 1), or the part the graph's drawing entry shows.
struct PieceRegion {
  TexturePiece* piece;
  Span area;
};

std::vector<PieceRegion> RegionsOf(GraphRecord* record, int addressing) {
  std::vector<PieceRegion> regions;
  if (addressing == 1) {
    for (TexturePiece& piece : record->Original->Pieces) {
      regions.push_back({&piece, {piece.X, piece.Y, piece.X + piece.UsedWidth, piece.Y + piece.UsedHeight}});
    }
  } else {
    for (const GraphDrawPiece& entry : record->DrawPieces) {
      const int32_t x = entry.Piece->X + entry.SourceX, y = entry.Piece->Y + entry.SourceY;
      regions.push_back({entry.Piece, {x, y, x + entry.Width, y + entry.Height}});
    }
  }
  return regions;
}

int ConvertInto(void* bits, int pitch, const PixelFormatDesc* format, const UploadPlan& p, const BaseImage* image,
                const BaseImage* alpha, const Span& overlap, const GraphOriginal& original) {
  const QzRect rect{SourceX(p, overlap.left), SourceY(p, overlap.top), SourceX(p, overlap.right),
                    SourceY(p, overlap.bottom)};
  return ConvertPixelRect(bits, pitch, format, image->Pixels, image->Pitch, &image->Format,
                          alpha != nullptr ? alpha->Pixels : nullptr, alpha != nullptr ? alpha->Pitch : 0,
                          alpha != nullptr ? &alpha->Format : nullptr, 0, 0, &rect, 0, p.transFlag,
                          original.TransparentColor, 0, 0, p.blendImageFlag, 0, 0);
}

// Render targets: the whole source converted once into a system-memory surface, and
// each piece's part of it moved over with UpdateSurface.
int UploadToRenderTarget(GraphRecord* record, const UploadPlan& p, const std::vector<PieceRegion>& regions) {
  GraphOriginal& original = *record->Original;
  const uint32_t format = DeviceFormatOf(original);
  const PixelFormatDesc* desc = FormatDescriptorForD3dFormat(static_cast<int>(format));
  const ExpandedImage image(p.image), alpha(p.alpha);
  if (image.Failed() || alpha.Failed()) return WriteLog("標準イメージ用のメモリ確保に失敗しました\n");
  const int32_t width = p.source.right - p.source.left, height = p.source.bottom - p.source.top;
  gfx::Surface* staging = nullptr;
  if (desc == nullptr ||
      TheDevice()->CreateOffscreenPlainSurface(static_cast<uint32_t>(width), static_cast<uint32_t>(height), format,
                                               gfx::kPoolSystemMem, &staging) != gfx::kOk) {
    return WriteLog("画像転送用のシステムメモリテクスチャの作成に失敗しました\n");
  }
  gfx::LockedRect locked{};
  if (staging->LockRect(&locked, nullptr, gfx::kLockDiscard) == gfx::kOk) {
    ConvertInto(locked.Bits, locked.Pitch, desc, p, image.Get(), alpha.Get(),
                Span{p.destX, p.destY, p.destX + width, p.destY + height}, original);
    staging->UnlockRect();
  }
  int result = 0;
  const Span whole{p.destX, p.destY, p.destX + width, p.destY + height};
  for (const PieceRegion& region : regions) {
    const Span overlap = Intersect(whole, region.area);
    if (overlap.Empty()) continue;
    const gfx::Rect from{overlap.left - p.destX, overlap.top - p.destY, overlap.right - p.destX,
                         overlap.bottom - p.destY};
    const gfx::Point to{overlap.left - region.piece->X, overlap.top - region.piece->Y};
    const int32_t done = TheDevice()->UpdateSurface(staging, &from, SurfaceOf(*region.piece), &to);
    if (done != gfx::kOk && p.addressing != 1) {
      result = WriteLog("描画可能テクスチャへの画像の転送に失敗しました\n");
      break;
    }
  }
  staging->Release();
  return result;
}

// Copies the compressed blocks of one level: rows of blocks, as many as the texture level
// holds, from an image level whose rows hold imageBlocksWide blocks.
void CopyBlockRows(uint8_t* to, int pitch, const uint8_t* from, int64_t imageBlocksWide, int64_t blocksWide,
                   int64_t blocksHigh, int blockBytes) {
  for (int64_t row = 0; row < blocksHigh; ++row) {
    std::memcpy(to + row * pitch, from + row * imageBlocksWide * blockBytes, static_cast<size_t>(blocksWide * blockBytes));
  }
}

// A piece of an ordinary texture with one level.
int UploadLevelZero(gfx::Texture* texture, const TexturePiece& piece, const UploadPlan& p, const Span& overlap,
                    const GraphOriginal& original, const ExpandedImage& image, const ExpandedImage& alpha) {
  const uint32_t format = DeviceFormatOf(original);
  const uint32_t textureKind = DxtKindOf(format);
  const gfx::Rect rect{overlap.left - piece.X, overlap.top - piece.Y, overlap.right - piece.X,
                       overlap.bottom - piece.Y};
  const bool wholeTexture = rect.left == 0 && rect.top == 0 && overlap.Width() == piece.TextureWidth &&
                            overlap.Height() == piece.TextureHeight;
  const uint32_t imageKind = p.image->Format.BlockKind;
  if (textureKind != 0 && !(wholeTexture && imageKind == textureKind && SourceX(p, overlap.left) == 0 &&
                            SourceY(p, overlap.top) == 0)) {
    // A plain image cannot go into a compressed texture: the piece stays as it is.
    WriteLog("DXTフォーマットのテクスチャに標準形式のイメージを転送することはできません\n");
    return 0;
  }
  gfx::LockedRect locked{};
  if (texture->LockRect(0, &locked, &rect, 0) != gfx::kOk) return WriteLog("テクスチャのロックに失敗しました\n");
  int result = 0;
  if (textureKind != 0) {
    const int blockBytes = textureKind == 1 ? 8 : 16;
    CopyBlockRows(static_cast<uint8_t*>(locked.Bits), locked.Pitch, p.image->Pixels, (p.image->Width + 3) / 4,
                  (piece.TextureWidth + 3) / 4, (piece.TextureHeight + 3) / 4, blockBytes);
  } else if (image.Failed() || alpha.Failed()) {
    result = WriteLog("標準イメージ用のメモリ確保に失敗しました\n");
  } else {
    ConvertInto(locked.Bits, locked.Pitch, FormatDescriptorForD3dFormat(static_cast<int>(format)), p, image.Get(),
                alpha.Get(), overlap, original);
  }
  texture->UnlockRect(0);
  return result;
}

// A piece of a texture with a mip chain: the image's own levels when it carries them
// compressed for the whole texture, else the overlap converted once and each level made
// by halving the one before.
int UploadMipLevels(gfx::Texture* texture, const TexturePiece& piece, const UploadPlan& p, const Span& overlap,
                    const GraphOriginal& original, const ExpandedImage& image, const ExpandedImage& alpha) {
  const uint32_t format = DeviceFormatOf(original);
  const uint32_t textureKind = DxtKindOf(format);
  const uint32_t levels = texture->GetLevelCount();
  const bool wholeTexture = overlap.left == piece.X && overlap.top == piece.Y &&
                            overlap.Width() == piece.TextureWidth && overlap.Height() == piece.TextureHeight;
  const BaseImage* source = p.image;
  if (textureKind != 0) {
    if (!wholeTexture || source->Format.BlockKind != textureKind || levels > source->MipCount ||
        source->Width != piece.TextureWidth || source->Height != piece.TextureHeight) {
      WriteLog("DXTフォーマットのテクスチャに標準形式のイメージを転送することはできません\n");
      return 0;
    }
    const int blockBytes = textureKind == 1 ? 8 : 16;
    const uint8_t* bytes = source->Pixels;
    for (uint32_t level = 0; level < levels; ++level) {
      const int64_t w = std::max(piece.TextureWidth >> level, 1), h = std::max(piece.TextureHeight >> level, 1);
      gfx::LockedRect locked{};
      if (texture->LockRect(level, &locked, nullptr, 0) != gfx::kOk) {
        return WriteLog("ミップマップテクスチャのロックに失敗しました\n");
      }
      CopyBlockRows(static_cast<uint8_t*>(locked.Bits), locked.Pitch, bytes, (w + 3) / 4, (w + 3) / 4, (h + 3) / 4,
                    blockBytes);
      texture->UnlockRect(level);
      bytes += CompressedLevelBytes(textureKind, w, h);
    }
    return 0;
  }
  if (image.Failed() || alpha.Failed()) return WriteLog("標準イメージ用のメモリ確保に失敗しました\n");
  const PixelFormatDesc* desc = FormatDescriptorForD3dFormat(static_cast<int>(format));
  if (desc == nullptr) return -1;
  const int bytesPerPixel = desc->BytesPerPixel;
  const int32_t width = overlap.Width(), height = overlap.Height();
  const size_t half = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel);
  auto* block = static_cast<uint8_t*>(QZ_ALLOC(half * 2));
  if (block == nullptr) return WriteLog("テクスチャへ転送する画像を一時的に格納するメモリ領域の確保に失敗しました\n");
  // Level 0 in the first half; each further level halves the one before into the other.
  uint8_t* current = block;
  uint8_t* next = block + half;
  int32_t w = width, h = height, pitch = width * bytesPerPixel;
  ConvertInto(current, pitch, desc, p, image.Get(), alpha.Get(), overlap, original);
  int result = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    if (level > 0) {
      if (ShrinkImageForMipLevel(desc, next, pitch, current, pitch, w, h) != 0) break;
      std::swap(current, next);
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    const gfx::Rect rect{(overlap.left - piece.X) >> level, (overlap.top - piece.Y) >> level,
                         ((overlap.left - piece.X) >> level) + w, ((overlap.top - piece.Y) >> level) + h};
    gfx::LockedRect locked{};
    if (texture->LockRect(level, &locked, &rect, 0) != gfx::kOk) {
      result = WriteLog("ミップマップテクスチャのロックに失敗しました\n");
      break;
    }
    for (int32_t row = 0; row < h; ++row) {
      std::memcpy(static_cast<uint8_t*>(locked.Bits) + ptrdiff_t{row} * locked.Pitch, current + ptrdiff_t{row} * pitch,
                  static_cast<size_t>(w) * bytesPerPixel);
    }
    texture->UnlockRect(level);
  }
  QZ_FREE(block);
  return result;
}

}  // namespace

int CreateOriginalTextures(GraphOriginal* original) {
  gfx::Device* device = TheDevice();
  if (device == nullptr || original == nullptr) return -1;
  if (!original->Request.DeviceTextures) return 0;
  const uint32_t format = DeviceFormatOf(*original);
  if (format == 0) return WriteLog("指定のフォーマットで作成できるテクスチャフォーマットがありませんでした\n");
  const bool renderTarget = original->Request.RenderTarget != 0;
  const uint32_t pool = original->Request.TextureFlag ? gfx::kPoolDefault : gfx::kPoolManaged;
  for (TexturePiece& piece : original->Pieces) {
    if (piece.Texture != nullptr) continue;
    gfx::Texture* texture = nullptr;
    if (device->CreateTexture(static_cast<uint32_t>(piece.TextureWidth), static_cast<uint32_t>(piece.TextureHeight),
                              original->MipLevelCount, renderTarget ? gfx::kUsageRenderTarget : 0, format, pool,
                              &texture) != gfx::kOk) {
      return WriteLog("テクスチャの作成に失敗しました\n");
    }
    piece.Texture = texture;
    gfx::Surface* surface = nullptr;
    if (texture->GetSurfaceLevel(0, &surface) != gfx::kOk) {
      return WriteLog("テクスチャのサーフェスアドレスの取得に失敗しました\n");
    }
    piece.Surface = surface;
    if (renderTarget) {
      device->ColorFill(surface, nullptr, 0);
    } else if (pool == gfx::kPoolManaged && DxtKindOf(format) == 0) {
      ZeroManagedTexture(texture, piece, original->MipLevelCount);
    }
  }
  return 0;
}

int ReleaseOriginalTextures(GraphOriginal* original) {
  if (original == nullptr) return -1;
  for (TexturePiece& piece : original->Pieces) {
    if (piece.Surface != nullptr) SurfaceOf(piece)->Release();
    if (piece.Texture != nullptr) TextureOf(piece)->Release();
    piece.Surface = nullptr;
    piece.Texture = nullptr;
  }
  return 0;
}

int ReleaseDeviceRenderTargetExtras(GraphOriginal* original) {
  if (original == nullptr) return -1;
  for (TexturePiece& piece : original->Pieces) {
    if (piece.RenderTargetExtra != nullptr) static_cast<gfx::Texture*>(piece.RenderTargetExtra)->Release();
    piece.RenderTargetExtra = nullptr;
  }
  return 0;
}

int BuildDeviceGraphDrawInfo(GraphRecord* record) {
  GraphOriginal* original = record->Original;
  const Span graph{record->StoreX, record->StoreY, record->StoreX + record->Width, record->StoreY + record->Height};
  std::vector<TexturePiece*> touched;
  for (TexturePiece& piece : original->Pieces) {
    const Span used{piece.X, piece.Y, piece.X + piece.UsedWidth, piece.Y + piece.UsedHeight};
    if (!Intersect(graph, used).Empty()) touched.push_back(&piece);
  }
  if (touched.empty()) return WriteLog("テクスチャ描画情報の作成に失敗しました\n");

  // The entries are made apart and put in place only when all of them stand: a record
  // that cannot take them keeps the ones it had, and its delete frees them.
  std::vector<GraphDrawPiece> entries;
  try {
    entries.resize(touched.size());
  } catch (const std::bad_alloc&) {
    return WriteLog("画像描画情報格納用メモリの確保に失敗しました\n");
  }
  // One axis of an entry: where it starts in the graph and in the piece, and how long it is.
  auto axis = [](int32_t store, int32_t size, int32_t piecePos, int32_t used, int32_t* dest, int32_t* source,
                 int32_t* length) {
    if (piecePos > store) {
      *dest = piecePos - store;
      *source = 0;
      *length = std::min(used, store + size - piecePos);
    } else {
      *dest = 0;
      *source = store - piecePos;
      *length = std::min(used - *source, size);
    }
  };
  const double slope = static_cast<double>(record->Height) / static_cast<double>(record->Width);
  for (size_t i = 0; i < touched.size(); ++i) {
    TexturePiece& piece = *touched[i];
    GraphDrawPiece& e = entries[i];
    axis(record->StoreX, record->Width, piece.X, piece.UsedWidth, &e.DestX, &e.SourceX, &e.Width);
    axis(record->StoreY, record->Height, piece.Y, piece.UsedHeight, &e.DestY, &e.SourceY, &e.Height);
    const float left = static_cast<float>(e.DestX), right = static_cast<float>(e.DestX + e.Width);
    const float top = static_cast<float>(e.DestY), bottom = static_cast<float>(e.DestY + e.Height);
    const float u0 = static_cast<float>(e.SourceX) / static_cast<float>(piece.TextureWidth);
    const float u1 = static_cast<float>(e.SourceX + e.Width) / static_cast<float>(piece.TextureWidth);
    const float v0 = static_cast<float>(e.SourceY) / static_cast<float>(piece.TextureHeight);
    const float v1 = static_cast<float>(e.SourceY + e.Height) / static_cast<float>(piece.TextureHeight);
    e.Corners[0] = {left, top, u0, v0};
    e.Corners[1] = {right, top, u1, v0};
    e.Corners[2] = {left, bottom, u0, v1};
    e.Corners[3] = {right, bottom, u1, v1};
    for (int c = 0; c < 4; ++c) {
      const double x = e.Corners[c].X, y = e.Corners[c].Y;
      e.CornerAboveDiagonal[c] = y <= static_cast<double>(record->Height) - x * slope ? 1 : 0;
    }
    e.Piece = &piece;
  }
  record->DrawPieces.swap(entries);
  return 0;
}

int UploadImageToDeviceTextures(GraphRecord* record, const QzRect* sourceRect, int destX, int destY,
                                const BaseImage* image, const BaseImage* alphaImage, int blendImageFlag,
                                int transFlag, int addressing) {
  if (TheDevice() == nullptr || image->Pixels == nullptr) return -1;
  FlushVertexBatch();
  // The rectangle is cut to the image and its alpha image: a picture that shrank on disk
  // since the graph was made is read no further than it reaches.
  QzRect source = *sourceRect;
  QzRect bounds{0, 0, image->Width, image->Height};
  if (alphaImage != nullptr) {
    bounds.right = std::min(bounds.right, alphaImage->Width);
    bounds.bottom = std::min(bounds.bottom, alphaImage->Height);
  }
  const QzRect asked = source;
  source.left = std::max(source.left, bounds.left);
  source.top = std::max(source.top, bounds.top);
  source.right = std::min(source.right, bounds.right);
  source.bottom = std::min(source.bottom, bounds.bottom);
  if (source.right <= source.left || source.bottom <= source.top) return -1;
  if (alphaImage != nullptr && alphaImage->Pixels == nullptr) alphaImage = nullptr;

  UploadPlan plan{image,        alphaImage, source, 0, 0, blendImageFlag ? 1 : 0, transFlag ? 1 : 0,
                  addressing};
  plan.destX = destX + (source.left - asked.left) + (addressing == 1 ? 0 : record->StoreX);
  plan.destY = destY + (source.top - asked.top) + (addressing == 1 ? 0 : record->StoreY);
  const Span whole{plan.destX, plan.destY, plan.destX + (source.right - source.left),
                   plan.destY + (source.bottom - source.top)};

  std::vector<PieceRegion> regions;
  try {
    regions = RegionsOf(record, addressing);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  GraphOriginal& original = *record->Original;
  if (original.Request.RenderTarget) return UploadToRenderTarget(record, plan, regions);

  const ExpandedImage expanded(image), expandedAlpha(alphaImage);
  for (const PieceRegion& region : regions) {
    const Span overlap = Intersect(whole, region.area);
    gfx::Texture* texture = TextureOf(*region.piece);
    if (overlap.Empty() || texture == nullptr) continue;
    const int result = original.MipLevelCount < 2
                           ? UploadLevelZero(texture, *region.piece, plan, overlap, original, expanded, expandedAlpha)
                           : UploadMipLevels(texture, *region.piece, plan, overlap, original, expanded, expandedAlpha);
    if (result != 0) return -1;
  }
  return 0;
}

void DeviceGraphLoadCallback(MovieRecord* movie, GraphRecord* record) {
  // The device takes no YUV surface: a Theora frame always comes as an image.
  if (movie->TheoraFlag && UpdateTheoraFrameImage(movie->TheoraState, 1, 0) == 0) return;
  const BaseImage* frame = movie->FrameImage;
  if (frame == nullptr || frame->Pixels == nullptr) return;
  BaseImage colour = *frame;
  if (movie->AlphaHalf) colour.Width = frame->Width / 2;
  const QzRect rect{0, 0, record->Width, record->Height};
  UploadImageToDeviceTextures(record, &rect, 0, 0, &colour, nullptr, 0, 0, 0);
}

int ReleaseDeviceResources() {
  for (int slot = 0; slot < GetGraphHighWater(); ++slot) {
    GraphRecord* record = GraphRecordAtSlot(slot);
    if (record != nullptr && record->Original != nullptr && record->Original->Request.DeviceTextures) {
      ReleaseOriginalTextures(record->Original);
    }
  }
  for (int slot = 0; slot < GetShaderHandleHighWater(); ++slot) {
    ShaderHandleRecord* shader = ShaderHandleAtSlot(slot);
    if (shader == nullptr || shader->DeviceShader == nullptr) continue;
    ReleaseDeviceShaderObject(shader->DeviceShader, shader->VertexShader);
    shader->DeviceShader = nullptr;
  }
  return 0;
}

int RestoreDeviceResources() {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  for (int slot = 0; slot < GetGraphHighWater(); ++slot) {
    GraphRecord* record = GraphRecordAtSlot(slot);
    if (record != nullptr && record->Original != nullptr) CreateOriginalTextures(record->Original);
  }
  for (int slot = 0; slot < GetShaderHandleHighWater(); ++slot) {
    ShaderHandleRecord* shader = ShaderHandleAtSlot(slot);
    if (shader == nullptr || shader->DeviceShader != nullptr) continue;
    const auto size = static_cast<uint32_t>(shader->CodeSize);
    if (shader->VertexShader) {
      gfx::VertexShader* made = nullptr;
      if (device->CreateVertexShader(shader->Code, size, &made) == gfx::kOk) shader->DeviceShader = made;
    } else {
      gfx::PixelShader* made = nullptr;
      if (device->CreatePixelShader(shader->Code, size, &made) == gfx::kOk) shader->DeviceShader = made;
    }
  }
  return 0;
}

int ReleaseDeviceShaderObject(void* shader, int vertexShader) {
  if (shader == nullptr) return -1;
  if (vertexShader) {
    static_cast<gfx::VertexShader*>(shader)->Release();
  } else {
    static_cast<gfx::PixelShader*>(shader)->Release();
  }
  return 0;
}
