// Loading a 640 x 480 PNG and JPEG from memory into a decoded image through the loader
// core, beside the same decoding by libpng and libjpeg alone (same transformations, rows
// straight into one malloc'd block), so that the loaders' own share shows.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdio>
// jpeglib.h after cstdio: it needs FILE and size_t
#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/graphics/image_loader.h"
#include "media/graphics/tests/support/image_fixtures.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

// The sample picture as RGB or RGBA PNG, and as JPEG.
const std::string& Picture(int kind) {
  // Built once, on the first call, as a function-local static, so the encoding happens before any
  // timed loop begins. Index 0 is the RGB PNG, 1 the RGBA PNG and 2 the JPEG.
  static const std::array<std::string, 3> pictures = [] {
    const std::vector<uint8_t> rgb = fixtures::SampleRgbPixels(kWidth, kHeight);
    fixtures::PngFixture png;
    png.width = kWidth, png.height = kHeight;
    // pngAlpha copies the size from png while both still have no rows, and colour type 6 is PNG's
    // RGB with alpha.
    fixtures::PngFixture pngAlpha = png;
    pngAlpha.colorType = 6;
    for (uint32_t y = 0; y < kHeight; ++y) {
      const uint8_t* row = rgb.data() + size_t(y) * kWidth * 3;
      png.rows.emplace_back(row, row + kWidth * 3);
      std::vector<uint8_t> rgba;
      for (uint32_t x = 0; x < kWidth; ++x) {
        rgba.insert(rgba.end(), row + x * 3, row + x * 3 + 3);
        // The left half is fully opaque and the right half gets alpha (x + y) & 0xFF; for example,
        // x = 400 and y = 10 give 410 & 255 = 154.
        rgba.push_back(uint8_t(x < kWidth / 2 ? 255 : (x + y) & 0xFF));
      }
      pngAlpha.rows.push_back(rgba);
    }
    fixtures::JpegFixture jpeg;
    jpeg.width = kWidth, jpeg.height = kHeight, jpeg.pixels = rgb, jpeg.quality = 90;
    return std::array<std::string, 3>{fixtures::EncodePng(png), fixtures::EncodePng(pngAlpha),
                                      fixtures::EncodeJpeg(jpeg)};
  }();
  // kind must be 0, 1 or 2, because std::array's operator[] does no bounds check.
  return pictures[kind];
}

void BM_LoadThroughLoaderCore(benchmark::State& state) {
  const std::string& bytes = Picture(int(state.range(0)));
  for (auto _ : state) {
    BaseImage image{};
    // A failed load marks the run as skipped, but the image is still released in the same
    // iteration.
    if (LoadSingleBaseImage(nullptr, bytes.data(), bytes.size(), 1, &image, 0) != 0) state.SkipWithError("load");
    benchmark::DoNotOptimize(image.Pixels);
    ReleaseBaseImage(&image);
  }
  state.SetLabel(state.range(0) == 2 ? "JPEG" : state.range(0) == 1 ? "PNG RGBA" : "PNG RGB");
}
BENCHMARK(BM_LoadThroughLoaderCore)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// --- the libraries alone ---

struct MemoryReader {
  const uint8_t* data;
  size_t size, position;
};

// This is libpng's read callback, fed from the in-memory buffer. A request past the end calls
// png_error, which longjmps back to the setjmp in DecodePngAlone. Because position never passes
// size, the subtraction cannot wrap.
void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (r->size - r->position < length) png_error(png, "short");
  std::memcpy(out, r->data + r->position, length);
  r->position += length;
}

bool DecodePngAlone(png_structp png, png_infop info, MemoryReader* reader, uint8_t** pixels,
                    std::vector<png_bytep>* rows) {
  // libpng reports errors by a longjmp to this point. The false return leaves cleanup to the
  // caller, which destroys the structs and frees pixels.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, &ReadFromMemory);
  png_read_info(png, info);
  // These calls turn 16-bit channels into 8, spread packed sub-byte pixels to one byte each, swap
  // RGB to BGR and merge interlaced passes. png_read_update_info must follow them so that rowbytes
  // describes the output.
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  *pixels = static_cast<uint8_t*>(std::malloc(rowBytes * height));
  rows->resize(height);
  // Each row pointer goes into the one malloc'd block, rowBytes apart.
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = *pixels + y * rowBytes;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}

void BM_LibpngAlone(benchmark::State& state) {
  const std::string& bytes = Picture(int(state.range(0)));
  // The row-pointer vector is kept outside the loop, so its storage is reused across iterations.
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    MemoryReader reader{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    uint8_t* pixels = nullptr;
    if (!DecodePngAlone(png, info, &reader, &pixels, &rows)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(pixels);
  }
  state.SetLabel(state.range(0) == 1 ? "PNG RGBA" : "PNG RGB");
}
BENCHMARK(BM_LibpngAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// pub must come first, because JpegFail casts cinfo->err, which points at pub, back to JpegError.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// This replaces libjpeg's standard error_exit with a longjmp to the setjmp in DecodeJpegAlone.
void JpegFail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

bool DecodeJpegAlone(jpeg_decompress_struct* cinfo, JpegError* error, const std::string& bytes, uint8_t** pixels) {
  if (setjmp(error->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));  // the library's own type
  jpeg_read_header(cinfo, TRUE);
  // JCS_EXT_BGR asks libjpeg-turbo for BGR output, the same order that png_set_bgr gives the PNG
  // path.
  cinfo->out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(cinfo);
  const size_t stride = size_t(cinfo->output_width) * cinfo->output_components;
  *pixels = static_cast<uint8_t*>(std::malloc(stride * cinfo->output_height));
  JSAMPROW rows[16];
  while (cinfo->output_scanline < cinfo->output_height) {
    JDIMENSION n = cinfo->output_height - cinfo->output_scanline;
    // At most 16 rows go to each jpeg_read_scanlines call; 480 rows give 30 full batches.
    if (n > 16) n = 16;
    // The pointers start at output_scanline, which jpeg_read_scanlines advances by the rows it
    // returns.
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = *pixels + (cinfo->output_scanline + i) * stride;
    jpeg_read_scanlines(cinfo, rows, n);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

void BM_LibjpegAlone(benchmark::State& state) {
  const std::string& bytes = Picture(2);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    // cinfo.err points into error, so error must outlive every libjpeg call on cinfo, including
    // jpeg_destroy_decompress.
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = &JpegFail;
    uint8_t* pixels = nullptr;
    if (!DecodeJpegAlone(&cinfo, &error, bytes, &pixels)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(pixels);
    jpeg_destroy_decompress(&cinfo);
    std::free(pixels);
  }
  state.SetLabel("JPEG");
}
BENCHMARK(BM_LibjpegAlone)->Unit(benchmark::kMillisecond);

}  // namespace
