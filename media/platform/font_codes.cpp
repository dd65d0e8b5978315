// Glyph codes to Unicode: one table of 65,536 characters per code page, made once with
// iconv, so that a glyph request costs one index step.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "media/platform/font.h"

namespace plat {
namespace {

using CodeTable = std::array<uint32_t, 65536>;

// The character that `length` bytes convert into: 0 unless they make exactly one
// character; `incomplete` when they end inside a character.
struct Conversion {
  uint32_t character = 0;
  bool incomplete = false;
};

Conversion ConvertOne(iconv_t cd, const unsigned char* bytes, size_t length) {
  Conversion result;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2];
  std::memcpy(in, bytes, length);
  unsigned char out[16];
  char* src = in;
  size_t srcLeft = length;
  char* dst = reinterpret_cast<char*>(out);
  size_t dstLeft = sizeof out;
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  if (r == static_cast<size_t>(-1)) {
    result.incomplete = errno == EINVAL;
    return result;
  }
  if (srcLeft != 0 || sizeof out - dstLeft != 4) return result;
  result.character = static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
                     static_cast<uint32_t>(out[2]) << 16 | static_cast<uint32_t>(out[3]) << 24;
  return result;
}

// Fills a table for a code page. Single bytes map by themselves; a byte whose conversion
// stops inside a character is a lead byte, and only its pairs are looked up.
void BuildTable(const char* codePage, CodeTable& table) {
  table.fill(0);
  iconv_t cd = iconv_open("UTF-32LE", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int lead = 0; lead < 256; ++lead) {
    const unsigned char single = static_cast<unsigned char>(lead);
    const Conversion c = ConvertOne(cd, &single, 1);
    table[lead] = c.character;
    if (!c.incomplete) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const unsigned char pair[2] = {single, static_cast<unsigned char>(trail)};
      table[lead << 8 | trail] = ConvertOne(cd, pair, 2).character;
    }
  }
  iconv_close(cd);
  // The yen sign some converters give 0x5C reads as the backslash the byte is in text.
  table[0x5C] = 0x5C;
}

}  // namespace

uint32_t CodeToUnicode(int charset, uint32_t code) {
  static std::once_flag once[4];
  static CodeTable* tables[4] = {};
  int index = 0;
  const char* name = "CP932";
  switch (CodePageOfCharset(charset)) {
    case 932: break;
    case 949: index = 1; name = "CP949"; break;
    case 950: index = 2; name = "CP950"; break;
    case 936: index = 3; name = "CP936"; break;
    default: return 0;
  }
  if (code > 0xFFFF) return 0;
  std::call_once(once[index], [&] {
    auto* table = new CodeTable;
    BuildTable(name, *table);
    tables[index] = table;
  });
  return (*tables[index])[code];
}

}  // namespace plat
