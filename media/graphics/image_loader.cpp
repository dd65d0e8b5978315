// The loader core: streams over files and memory blocks, the loader table, mirroring,
// and the separate alpha image.
#include "media/graphics/image_loader.h"

#include <cstring>

#include "media/core/file_access.h"
#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/image_loader_io.h"

// Loaders are tried in this order, and the null entry ends the list.
const ImageLoaderFunction ImageLoaderTable[] = {
    &LoadBmpImage, &LoadJpegImage, &LoadPngImage, &LoadBgraImage, &LoadTgaImage, &LoadDdsImage, nullptr,
};

bool imgload::PixelCountInRange(int64_t width, int64_t height) {
  // The product is taken in 64 bits, so 70000 x 70000 is compared against the limit without
  // wrapping. A rejected size is logged with both sides and the limit.
  if (width * height <= kMaxLoadedImagePixels) return true;
  WriteLogFormat("画像の大きさ %lld x %lld は読み込める画素数の上限 %lld を超えています\n",
                 static_cast<long long>(width), static_cast<long long>(height),
                 static_cast<long long>(kMaxLoadedImagePixels));
  return false;
}

int TryImageLoaders(StreamDescriptor* stream, BaseImage* image) {
  if (stream == nullptr || image == nullptr) return -1;
  std::memset(image, 0, sizeof(*image));
  // Before each loader the stream is rewound and the image zeroed, so a loader that fails partway
  // leaves nothing behind for the next one. The first loader that answers 0 wins.
  for (const ImageLoaderFunction* loader = ImageLoaderTable; *loader != nullptr; ++loader) {
    stream->functions.seek(stream->data, 0, 0);
    std::memset(image, 0, sizeof(*image));
    if ((*loader)(stream, image) == 0) return 0;
  }
  return -1;
}

namespace {

// Reverses every row of a freshly loaded image through a new block; -1 (the pixels
// freed) when that fails.
int MirrorLoadedImage(BaseImage* image) {
  // Compressed pixels are expanded before rows are reversed; if that fails, the image is freed.
  if (DecompressDxtBaseImage(image) != 0) {
    ReleaseBaseImage(image);
    return -1;
  }
  const size_t size = size_t(image->Pitch) * size_t(image->Height);
  auto* mirrored = static_cast<uint8_t*>(QZ_ALLOC(size));
  if (mirrored == nullptr) {
    ReleaseBaseImage(image);
    return -1;
  }
  const QzRect whole{0, 0, image->Width, image->Height};
  if (ConvertPixelRect(mirrored, image->Pitch, &image->Format, image->Pixels, image->Pitch, &image->Format, nullptr,
                       0, nullptr, 0, 0, &whole, 1, 0, 0, 0, 0, 0, 0, 0) < 0) {
    QZ_FREE(mirrored);
    ReleaseBaseImage(image);
    return -1;
  }
  // The reversed copy replaces the loaded pixels, and the old block is freed.
  QZ_FREE(image->Pixels);
  image->Pixels = mirrored;
  return 0;
}

}  // namespace

int LoadBaseImageCore(const char* path, const void* data, size_t size, int fromMemory, int mirror, BaseImage* image) {
  if (image == nullptr) return -1;
  StreamDescriptor stream{};
  if (fromMemory == 0) {
    if (path == nullptr) return -1;
    const FileHandle file = OpenFileForRead(path, 0);
    if (file == 0) return -1;
    stream.functions = *GetFileStreamFunctions();
    stream.data = file;
  } else {
    // A null block of size 0 is allowed through to the memory stream.
    if (data == nullptr && size != 0) return -1;
    MemoryStreamRecord* record = CreateMemoryStream(data, size);
    if (record == nullptr) return -1;
    stream.functions = *GetMemoryStreamFunctions();
    stream.data = reinterpret_cast<uintptr_t>(record);
  }

  BaseImage loaded;
  const int result = TryImageLoaders(&stream, &loaded);
  // The stream is closed whether or not a loader succeeded. The caller's image is written only on
  // full success.
  stream.functions.close(stream.data);
  if (result != 0) return -1;
  // A failed mirror has already freed the loaded pixels.
  if (mirror == 1 && MirrorLoadedImage(&loaded) != 0) return -1;
  *image = loaded;
  return 0;
}

int LoadSingleBaseImage(const char* path, const void* data, size_t size, int fromMemory, BaseImage* image,
                        int mirror) {
  return LoadBaseImageCore(path, data, size, fromMemory, mirror, image);
}

// Answers -1 when the main image fails, 0 when an alpha image was loaded too, and 1 when there is
// none. With alphaMode 0 the alpha file's name comes from the picture's path; mode 1 reads the
// alpha from memory; other modes load no alpha image.
int LoadBaseImage(const char* path, const void* data, size_t size, int fromMemory, const void* alphaData,
                  size_t alphaSize, int alphaMode, BaseImage* image, BaseImage* alphaImage, int mirror) {
  if (LoadBaseImageCore(path, data, size, fromMemory, mirror, image) != 0) return -1;
  if (alphaImage == nullptr) return 1;
  if (alphaMode == 0) {
    // A picture from memory has no name to derive the alpha image's name from.
    if (path == nullptr) return 1;
    // Any path the library opens may carry an alpha image, up to the library's path limit.
    char alphaPath[kQzMaxPath];
    if (MakeAlphaImageFileName(path, alphaPath, sizeof alphaPath) != 0) return 1;
    return LoadBaseImageCore(alphaPath, nullptr, 0, 0, mirror, alphaImage) == 0 ? 0 : 1;
  }
  if (alphaMode == 1) {
    return LoadBaseImageCore(nullptr, alphaData, alphaSize, 1, mirror, alphaImage) == 0 ? 0 : 1;
  }
  return 1;
}
