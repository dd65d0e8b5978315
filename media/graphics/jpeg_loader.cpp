// JPEG pictures through libjpeg (version-62 interface): grey pictures become one byte per
// pixel, colour and CMYK pictures blue, green, red bytes.
#include <cstdio>  // the library's header needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

// Colour rows come out of the library in blue, green, red order (its extended colour
// spaces).
#ifndef JCS_EXTENSIONS
#error "the JPEG library must offer the extended colour spaces"
#endif

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/image_loader_io.h"

using namespace imgload;

namespace {

constexpr size_t kInputBufferSize = 4096;

// The library's error manager with the jump back to the loader.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// The source manager: the library's fields, then the input buffer and the stream.
struct JpegSource {
  jpeg_source_mgr pub;
  JOCTET* buffer;
  boolean startOfFile;
  StreamDescriptor* stream;
  int64_t limit;
};

// The library's messages (warnings and the error that ends a decoding) go to the log.
void JpegOutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  WriteLogFormat("JPEG: %s", text);
}

void JpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void InitSource(j_decompress_ptr cinfo) { reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = TRUE; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  const int64_t position = Tell(src->stream);
  int64_t left = position < 0 ? 0 : src->limit - position;
  if (left > int64_t(kInputBufferSize)) left = kInputBufferSize;
  size_t got = 0;
  if (left > 0) got = src->stream->functions.read(src->buffer, 1, size_t(left), src->stream->data);
  if (got == 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // The data ends early: an end-of-image code lets the library finish the picture.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  src->startOfFile = FALSE;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {  // the library's own type
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  if (count <= 0) return;
  size_t n = size_t(count);
  while (n > src->pub.bytes_in_buffer) {
    n -= src->pub.bytes_in_buffer;
    FillInputBuffer(cinfo);
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

// Everything one decoding holds. Plain data only, kept in the caller's frame: the
// library's errors jump back across the decoding function, and the caller releases
// what is recorded here whichever way the decoding ended.
struct JpegDecode {
  jpeg_decompress_struct cinfo;
  JpegErrorManager error;
  bool created;
  StreamDescriptor* stream;
  int64_t limit;
  uint8_t* pixels;
  size_t pitch;
  int components;  // of the output image: 1 or 3
};

// CMYK as the library gives it (inverted, as the Adobe marker says, or not) to blue,
// green and red.
void CmykRowToBgr(const JSAMPLE* in, uint8_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    const unsigned k = inverted ? in[3] : 255u - in[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned v = inverted ? in[c] : 255u - in[c];
      out[2 - c] = static_cast<uint8_t>((v * k + 127) / 255);
    }
  }
}

int DecodeJpeg(JpegDecode* d) {
  j_decompress_ptr cinfo = &d->cinfo;
  cinfo->err = jpeg_std_error(&d->error.pub);
  d->error.pub.error_exit = &JpegErrorExit;
  d->error.pub.output_message = &JpegOutputMessage;
  if (setjmp(d->error.jump)) return -1;
  jpeg_create_decompress(cinfo);
  d->created = true;

  auto* src = static_cast<JpegSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
  src->stream = d->stream;
  src->limit = d->limit;
  src->startOfFile = TRUE;
  src->pub.init_source = &InitSource;
  src->pub.fill_input_buffer = &FillInputBuffer;
  src->pub.skip_input_data = &SkipInputData;
  src->pub.resync_to_restart = &jpeg_resync_to_restart;
  src->pub.term_source = &TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;

  jpeg_read_header(cinfo, TRUE);
  if (cinfo->image_width > JDIMENSION(kMaxLoadedImageSide) || cinfo->image_height > JDIMENSION(kMaxLoadedImageSide) ||
      !PixelCountInRange(cinfo->image_width, cinfo->image_height)) {
    return -1;
  }
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    cinfo->out_color_space = JCS_CMYK;
  } else if (cinfo->out_color_space == JCS_RGB) {
    cinfo->out_color_space = JCS_EXT_BGR;  // the library writes blue, green, red itself
  }
  jpeg_start_decompress(cinfo);
  const int given = cinfo->output_components;
  if (!(given == 1 || given == 3 || (cmyk && given == 4))) return -1;
  d->components = given == 1 ? 1 : 3;
  d->pitch = size_t(d->components) * cinfo->output_width;
  const int64_t size = BlockSize(int64_t(d->pitch), cinfo->output_height);
  if (size == 0) return -1;
  d->pixels = static_cast<uint8_t*>(QZ_ALLOC(size_t(size)));
  if (d->pixels == nullptr) return -1;

  if (cmyk) {
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * 4, 1);
    const bool inverted = cinfo->saw_Adobe_marker != 0;
    while (cinfo->output_scanline < cinfo->output_height) {
      uint8_t* out = d->pixels + size_t(cinfo->output_scanline) * d->pitch;
      if (jpeg_read_scanlines(cinfo, row, 1) != 1) return -1;
      CmykRowToBgr(row[0], out, cinfo->output_width, inverted);
    }
  } else {
    // The rows are decoded straight into the pixel block, as many at a time as the
    // library offers.
    JSAMPROW rows[16];
    while (cinfo->output_scanline < cinfo->output_height) {
      JDIMENSION n = cinfo->output_height - cinfo->output_scanline;
      if (n > 16) n = 16;
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = d->pixels + size_t(cinfo->output_scanline + i) * d->pitch;
      if (jpeg_read_scanlines(cinfo, rows, n) == 0) return -1;
    }
  }
  jpeg_finish_decompress(cinfo);
  return 0;
}

}  // namespace

int LoadJpegImage(StreamDescriptor* stream, BaseImage* image) {
  if (stream == nullptr || image == nullptr) return -1;
  // Data of another format is turned away before the library is set up.
  uint8_t soi[2];
  if (!PeekBytes(stream, soi, sizeof soi) || soi[0] != 0xFF || soi[1] != 0xD8) return -1;

  JpegDecode d;
  std::memset(&d, 0, sizeof d);
  d.stream = stream;
  d.limit = StreamLength(stream);
  if (d.limit < 0) return -1;
  const int result = DecodeJpeg(&d);
  if (d.created) jpeg_destroy_decompress(&d.cinfo);
  if (result != 0) {
    if (d.pixels != nullptr) QZ_FREE(d.pixels);
    return -1;
  }
  if (d.components == 1) {
    SetPixelFormatGrey8(&image->Format);
  } else {
    SetPixelFormatRgb24(&image->Format);
  }
  image->Width = static_cast<int32_t>(d.cinfo.output_width);
  image->Height = static_cast<int32_t>(d.cinfo.output_height);
  image->Pitch = static_cast<int32_t>(d.pitch);
  image->Pixels = d.pixels;
  image->MipCount = 0;
  return 0;
}
