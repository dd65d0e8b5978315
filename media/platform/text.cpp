#include "media/platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace plat {
namespace {

// One converter per direction, opened on first use and kept for the process.
// iconv descriptors carry shift state, so every use is serialised.
struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  std::mutex lock;
};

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

bool Convert(Converter& conv, std::string_view in, std::string& out, bool lossy) {
  out.clear();
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::lock_guard<std::mutex> guard(conv.lock);
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      if (!lossy) {
        out.clear();
        return false;
      }
      out.push_back('?');
      ++src;
      --srcLeft;
      iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  iconv(conv.cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, dst - buffer);
  return true;
}

}  // namespace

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

}  // namespace plat
