// PNG pictures through libpng: every colour type and depth, interlaced or not, becomes
// one byte per channel in blue, green, red (and alpha) order, a paletted or a grey image.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/image_loader_io.h"

using namespace imgload;

namespace {

// What the read callback needs: the stream and where its bytes end.
struct PngSource {
  StreamDescriptor* stream;
  int64_t limit;
};

// Everything one decoding holds. Plain data only, kept in the caller's frame: the
// library's errors jump back across the decoding function, and the caller releases
// what is recorded here whichever way the decoding ended.
struct PngDecode {
  png_structp png;
  png_infop info;
  PngSource source;
  png_bytep* rows;
  uint8_t* pixels;
  png_uint_32 width, height;
  int colorType;
  size_t rowBytes;
  int channels;
  bool expanded;
  png_color palette[256];
  int paletteCount;
};

void PngErrorToLog(png_structp png, png_const_charp message) {
  WriteLogFormat("PNG: %s", message);
  png_longjmp(png, 1);
}

void PngWarningToLog(png_structp, png_const_charp message) { WriteLogFormat("PNG: %s", message); }

void PngRead(png_structp png, png_bytep data, size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  const int64_t position = Tell(source->stream);
  if (position < 0 || source->limit - position < int64_t(length) || !ReadBytes(source->stream, data, length)) {
    png_error(png, "Read Error");
  }
}

// The library calls from the header to the last row. Between setjmp and the library's
// jumps there is nothing here with a destructor.
int DecodePng(PngDecode* d) {
  if (setjmp(png_jmpbuf(d->png))) return -1;
  png_set_user_limits(d->png, kMaxLoadedImageSide, kMaxLoadedImageSide);
  png_set_read_fn(d->png, &d->source, &PngRead);
  // The header, the palette, the transparency and the image data make the picture; every
  // other chunk is skipped unread. The library would otherwise allocate a buffer of the
  // length a chunk declares before reading it (a warning is all it makes of a length
  // beyond its limit), so a few damaged bytes could ask for a gigabyte.
  png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_sig_bytes(d->png, 0);
  png_read_info(d->png, d->info);
  int bitDepth = 0, interlace = 0;
  png_get_IHDR(d->png, d->info, &d->width, &d->height, &bitDepth, &d->colorType, &interlace, nullptr, nullptr);
  if (!PixelCountInRange(d->width, d->height)) return -1;

  png_set_strip_16(d->png);
  png_set_packing(d->png);
  png_set_packswap(d->png);
  const bool grey = d->colorType == PNG_COLOR_TYPE_GRAY;
  if ((grey && bitDepth <= 8) || png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0) {
    png_set_expand(d->png);
    d->expanded = true;
  }
  png_set_bgr(d->png);
  png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);
  d->rowBytes = png_get_rowbytes(d->png, d->info);
  d->channels = png_get_channels(d->png, d->info);

  const int64_t size = BlockSize(int64_t(d->rowBytes), int64_t(d->height));
  if (size == 0) return -1;
  d->pixels = static_cast<uint8_t*>(QZ_ALLOC(size_t(size)));
  d->rows = static_cast<png_bytep*>(QZ_ALLOC(sizeof(png_bytep) * d->height));
  if (d->pixels == nullptr || d->rows == nullptr) return -1;
  for (png_uint_32 y = 0; y < d->height; ++y) d->rows[y] = d->pixels + size_t(y) * d->rowBytes;
  png_read_image(d->png, d->rows);
  png_read_end(d->png, nullptr);
  png_colorp palette = nullptr;
  if (d->colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(d->png, d->info, &palette, &d->paletteCount) != 0) {
    if (d->paletteCount > 256) d->paletteCount = 256;
    std::memcpy(d->palette, palette, sizeof(png_color) * size_t(d->paletteCount));
  }
  return 0;
}

// The format by the header's colour type, and the palette of a paletted picture.
void SetPngFormat(const PngDecode& d, PixelFormatDesc* format) {
  if (d.colorType == PNG_COLOR_TYPE_PALETTE && !d.expanded) {
    SetPixelFormatPaletted8(format);
    std::memset(format->Palette, 0, sizeof(format->Palette));
    for (int i = 0; i < d.paletteCount; ++i) {
      format->Palette[i][0] = d.palette[i].blue;
      format->Palette[i][1] = d.palette[i].green;
      format->Palette[i][2] = d.palette[i].red;
    }
    return;
  }
  if (d.colorType == PNG_COLOR_TYPE_GRAY || d.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (d.rowBytes / 2 < d.width) {
      SetPixelFormatGrey8(format);
      return;
    }
    // Grey and alpha bytes: red, green and blue all read the grey byte.
    std::memset(format, 0, sizeof(*format));
    format->BitsPerPixel = 16;
    format->BytesPerPixel = 2;
    format->RedWidth = format->GreenWidth = format->BlueWidth = format->AlphaWidth = 8;
    format->RedMask = format->GreenMask = format->BlueMask = 0xFF;
    format->AlphaShift = 8;
    format->AlphaMask = 0xFF00;
    return;
  }
  if (d.channels == 4) {
    SetPixelFormatArgb32(format);
  } else {
    SetPixelFormatRgb24(format);
  }
}

}  // namespace

int LoadPngImage(StreamDescriptor* stream, BaseImage* image) {
  if (stream == nullptr || image == nullptr) return -1;
  // Data of another format is turned away before the library is set up.
  uint8_t signature[8];
  if (!PeekBytes(stream, signature, sizeof signature) || png_sig_cmp(signature, 0, 8) != 0) return -1;

  PngDecode d;
  std::memset(&d, 0, sizeof d);
  d.source.stream = stream;
  d.source.limit = StreamLength(stream);
  if (d.source.limit < 0) return -1;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngErrorToLog, &PngWarningToLog);
  if (d.png == nullptr) return -1;
  d.info = png_create_info_struct(d.png);
  int result = -1;
  if (d.info != nullptr) result = DecodePng(&d);
  if (result == 0) SetPngFormat(d, &image->Format);
  png_destroy_read_struct(&d.png, d.info != nullptr ? &d.info : nullptr, nullptr);
  if (d.rows != nullptr) QZ_FREE(d.rows);
  if (result != 0) {
    if (d.pixels != nullptr) QZ_FREE(d.pixels);
    return -1;
  }
  image->Width = static_cast<int32_t>(d.width);
  image->Height = static_cast<int32_t>(d.height);
  image->Pitch = static_cast<int32_t>(d.rowBytes);
  image->Pixels = d.pixels;
  image->MipCount = 0;
  return 0;
}
