/*
 * Turns canvases into RGBA PNG files under the writer's root. WriteImage first maps a game picture
 * name to a lower-case folder path, then hands it to WriteFile. WriteFile makes the folders and
 * calls WritePng, then counts the file as written or records its path as a failure. WritePng
 * converts each pixel to bytes, gives fully transparent pixels the chosen key colour and moves
 * opaque pixels off every key before libpng encodes the rows. Sheet packs equal frames into one
 * grid canvas.
 */
#include "tools/sampledata/picture_output.h"

#include <png.h>

#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace sampledata {
namespace {

struct KeyRgb {
  int r, g, b;
};
// Order matches ColourKey (black, magenta, class green), since WritePng indexes this table by
// int(key).
constexpr KeyRgb kKeys[] = {{0, 0, 0}, {255, 0, 128}, {79, 132, 62}};

// Two 8-bit values that give the same channel of `bits` bits, by cutting or by rounding.
bool SameChannel(int v, int k, int bits) {
  const int shift = 8 - bits, top = (1 << bits) - 1;
  // Near if the top bits agree (cutting) or the rounded scaled values agree; with 5 bits, v = 4
  // and k = 0 both give 4 >> 3 = 0, so they match.
  return (v >> shift) == (k >> shift) || (v * top + 127) / 255 == (k * top + 127) / 255;
}

bool NearKey(int r, int g, int b, const KeyRgb& k) {
  return SameChannel(r, k.r, 5) && SameChannel(g, k.g, 6) && SameChannel(b, k.b, 5);
}

// One step off each key, in the direction that keeps the colour's character: black turns
// a deep blue, the magenta key a rose, the class key a darker green.
void MoveOffKeys(int& r, int& g, int& b) {
  // Each pass moves one step and checks all three keys again; after four passes the colour is kept
  // as it stands.
  for (int pass = 0; pass < 4; ++pass) {
    if (NearKey(r, g, b, kKeys[0])) {
      b += 16;
    } else if (NearKey(r, g, b, kKeys[1])) {
      g += 16;
    } else if (NearKey(r, g, b, kKeys[2])) {
      r -= 16;
    } else {
      return;
    }
  }
}

int ToByte(float v) { return int(std::lround(Clamp01(v) * 255.0f)); }

bool WritePng(const std::string& path, const Canvas& picture, ColourKey key) {
  const KeyRgb transparent = kKeys[int(key)];
  const int w = picture.width(), h = picture.height();
  std::vector<uint8_t> bytes(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Colour& c = picture.At(x, y);
      int r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b);
      const int a = ToByte(c.a);
      // Pixels with partial alpha keep their colour; only fully opaque ones are moved off the
      // keys.
      if (a == 0) {
        r = transparent.r, g = transparent.g, b = transparent.b;
      } else if (a == 255) {
        MoveOffKeys(r, g, b);
      }
      uint8_t* p = &bytes[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(a);
    }
  }

  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  // Each row pointer starts w * 4 bytes after the previous one, four bytes a pixel.
  for (int y = 0; y < h; ++y) rows[size_t(y)] = &bytes[size_t(y) * w * 4];
  // libpng reports errors by jumping back here; the structs and the file are released and the
  // write counts as failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The close result counts because buffered bytes may only reach the file when it closes.
  return std::fclose(file) == 0;
}

}  // namespace

std::string ImagePathOnDisk(const std::string& gameName) {
  std::string path = "Img/";
  std::string part;
  for (char ch : gameName) {
    if (ch == '\\' || ch == '/') {
      if (!part.empty()) path += part + "/";
      part.clear();
    } else {
      part.push_back(ch);
    }
  }
  // Folders in lower case; the file keeps the game's spelling.
  for (size_t i = 4; i < path.size(); ++i) path[i] = char(std::tolower(static_cast<unsigned char>(path[i])));
  return path + part;
}

void PictureWriter::WriteImage(const std::string& gameName, const Canvas& picture, ColourKey key) {
  WriteFile(ImagePathOnDisk(gameName), picture, key);
}

void PictureWriter::WriteFile(const std::string& path, const Canvas& picture, ColourKey key) {
  const std::filesystem::path full = std::filesystem::path(root_) / path;
  std::error_code ec;
  std::filesystem::create_directories(full.parent_path(), ec);
  // Folder errors and empty canvases fail without opening a file.
  if (ec || picture.width() <= 0 || picture.height() <= 0 || !WritePng(full.string(), picture, key)) {
    failures_.push_back(path);
    return;
  }
  ++written_;
}

Canvas Sheet(const std::vector<Canvas>& frames, int columns) {
  if (frames.empty()) return Canvas();
  const int fw = frames[0].width(), fh = frames[0].height();
  // Rows round up: 7 frames in 3 columns give 3 rows. Frames larger than the first are clipped to
  // its size.
  const int rows = (int(frames.size()) + columns - 1) / columns;
  Canvas sheet(fw * columns, fh * rows);
  for (size_t i = 0; i < frames.size(); ++i) {
    const Canvas& f = frames[i];
    const int ox = int(i % size_t(columns)) * fw, oy = int(i / size_t(columns)) * fh;
    for (int y = 0; y < fh && y < f.height(); ++y)
      for (int x = 0; x < fw && x < f.width(); ++x) sheet.At(ox + x, oy + y) = f.At(x, y);
  }
  return sheet;
}

}  // namespace sampledata
