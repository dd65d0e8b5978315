/*
 * Converts between CP932 bytes and UTF-8 or UTF-16 through iconv. Each direction, and each code
 * page for UTF-16, has a Converter that is opened on first use and never freed. Every public
 * function passes text through Convert, which holds that converter's mutex for the whole call and
 * resets its shift state first. A failed conversion yields false and an empty result, unless a
 * lossy caller asked for a replacement. Utf8ToCp932Skipping converts one character at a time so
 * that only the characters without a CP932 form are lost.
 */
#include "media/platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace plat {
namespace {

// One converter per direction, opened on first use and kept for the process.
// iconv descriptors carry shift state, so every use is serialised.
struct Converter {
  // The value iconv_open returns on failure; Convert then returns false with empty output, so a
  // converter that could not open stays unusable for the process.
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  std::mutex lock;
};

// The object is created once and never deleted, so it remains usable while the process exits.
Converter& ToUtf8() {
  static Converter* c = [] {
    auto* conv = new Converter;
    conv->cd = iconv_open("UTF-8", "CP932");
    return conv;
  }();
  return *c;
}

Converter& FromUtf8() {
  static Converter* c = [] {
    auto* conv = new Converter;
    conv->cd = iconv_open("CP932", "UTF-8");
    return conv;
  }();
  return *c;
}

// Code pages 949, 950 and 936 take slots 1 to 3; any other value, 932 included, shares slot 0 as
// CP932. Slots are filled on demand, so their creation is guarded by its own mutex.
Converter& ToUtf16(int codePage) {
  static Converter* converters[4] = {};
  static std::mutex creation;
  int index = 0;
  const char* name = "CP932";
  switch (codePage) {
    case 949: index = 1; name = "CP949"; break;
    case 950: index = 2; name = "CP950"; break;
    case 936: index = 3; name = "CP936"; break;
    default: break;
  }
  std::lock_guard<std::mutex> guard(creation);
  if (converters[index] == nullptr) {
    auto* conv = new Converter;
    conv->cd = iconv_open("UTF-16LE", name);
    converters[index] = conv;
  }
  return *converters[index];
}

// A lossy conversion writes `replacement` (already in the target encoding) for each byte
// that does not convert.
bool Convert(Converter& conv, std::string_view in, std::string& out, bool lossy,
             std::string_view replacement = "?") {
  out.clear();
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::lock_guard<std::mutex> guard(conv.lock);
  // Clears shift state left over from an earlier call, which may have ended partway through a
  // sequence.
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft);
    // iconv has already advanced dst over what it wrote, so that output is kept even when the call
    // stops with an error.
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means the 256-byte buffer filled; the loop continues from src with an emptied
      // buffer.
      if (errno == E2BIG) continue;
      if (!lossy) {
        out.clear();
        return false;
      }
      // Skips exactly one byte, so a two-byte sequence that does not convert yields two
      // replacements; the reset drops any partial state.
      out.append(replacement);
      ++src;
      --srcLeft;
      iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  // A call with no input writes whatever the converter needs to return to its initial shift state.
  iconv(conv.cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, dst - buffer);
  return true;
}

}  // namespace

std::u16string MultiByteToUtf16Lossy(std::string_view text, int codePage) {
  std::string bytes;
  // The two bytes are '?' in UTF-16LE. The loop pairs the bytes low byte first, and an odd
  // trailing byte is dropped.
  Convert(ToUtf16(codePage), text, bytes, true, std::string_view("?\0", 2));
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::string::value_type* b = bytes.data() + i;
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(b[0]) |
                                        (static_cast<unsigned char>(b[1]) << 8)));
  }
  return out;
}

bool Cp932ToUtf8(std::string_view cp932, std::string& out) {
  return Convert(ToUtf8(), cp932, out, false);
}

bool Utf8ToCp932(std::string_view utf8, std::string& out) {
  return Convert(FromUtf8(), utf8, out, false);
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  std::string out;
  Convert(ToUtf8(), cp932, out, true);
  return out;
}

namespace {
size_t Utf8Length(unsigned char lead) {
  // The bit pattern of the lead byte gives the length: for 0xE3, 0xE3 >> 4 is 0xE, so 3.
  // Continuation and invalid bytes count as 1.
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}
}  // namespace

std::string Utf8ToCp932Skipping(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t len = Utf8Length(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off by the end of the text ends the loop, and that sequence is dropped.
    if (i + len > utf8.size()) break;
    std::string piece;
    if (Utf8ToCp932(utf8.substr(i, len), piece)) out += piece;
    i += len;
  }
  return out;
}

size_t Utf8PrefixBytes(std::string_view utf8, int characters) {
  size_t i = 0;
  for (int n = 0; n < characters && i < utf8.size(); ++n) {
    i += Utf8Length(static_cast<unsigned char>(utf8[i]));
  }
  // Clamps the count when the last length runs past the end: with "a" followed by 0xE3 and 2
  // characters asked, i becomes 4 and 2 is returned.
  return i < utf8.size() ? i : utf8.size();
}

}  // namespace plat
