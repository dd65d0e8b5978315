#include "media/core/formatted_reader.h"

#include <bitset>
#include <cmath>
#include <cstring>
#include <string>

#include "media/core/library_state.h"
#include "media/core/utils.h"
#include "media/platform/clock.h"
#include "media/platform/text.h"

namespace {

// Digit runs of numbers, and the scan-set text, are bounded as the reader's own buffers.
constexpr int kMaxDigits = 127;
constexpr size_t kFieldBufferSize = 512;   // %s, %c and %[ fields, terminator included
constexpr size_t kMaxScanSetBytes = 1024;
constexpr size_t kMaxWideCharacters = 1024;

bool IsSpace(unsigned char c) { return c == ' ' || c == '\n' || c == '\r'; }

bool IsLead(unsigned char c) {
  const char b = static_cast<char>(c);
  return IsLeadByte(&b) != 0;
}

// One byte through the file-access table, waiting until an asynchronous read has landed;
// false at the end of the file.
bool ReadByte(FileHandle file, unsigned char& byte) {
  unsigned char c = 0;
  const size_t n = FileReadThunk(&c, 1, 1, file);
  while (FileWaitReadyThunk(file) == 0) plat::Sleep(0);
  if (n != 1) return false;
  byte = c;
  return true;
}

int CodePageOfCharSet() {
  switch (g_charSetKind) {
    case 2: return 949;
    case 3: return 950;
    case 4: return 936;
    default: return 932;
  }
}

// The members of a %[ set: single bytes, and double-byte pairs as 16-bit codes.
struct ScanSet {
  std::bitset<256> single;
  std::bitset<65536> pairs;
  void Add(uint32_t low, uint32_t high) {
    for (uint32_t code = low; code <= high; ++code) {
      if (code < 256) single.set(code);
      else pairs.set(code);
    }
  }
};

enum class SizePrefix { kNone, kLong, kShort, kInt64 };

class Scanner {
 public:
  Scanner(FileHandle file, va_list* args) : file_(file), args_(args) {}

  int Run(const char* format);

 private:
  bool Get(unsigned char& byte) { return ReadByte(file_, byte); }
  void GiveBack(int bytes = 1) { FileSeekThunk(file_, -bytes, 1); }
  // Skips white space; false when the file ended first.
  bool SkipSpaces() {
    int end = 0;
    SkipFileSpaces(file_, &end);
    return end == 0;
  }

  // Skips white space and reads a number's first byte and its '-' sign (which counts
  // against the width); false when the file or the width ends before a digit can come.
  bool StartNumber(int64_t& left, unsigned char& b, bool& negative) {
    negative = false;
    if (!SkipSpaces() || !Get(b)) return false;
    if (b != '-') return true;
    negative = true;
    return --left > 0 && Get(b);
  }

  bool Convert(const unsigned char*& f);
  bool ConvertInteger(unsigned char letter, bool suppress, int64_t width, SizePrefix size);
  bool ConvertFloat(bool suppress, int64_t width, SizePrefix size);
  bool ConvertString(unsigned char letter, bool suppress, int64_t width);
  bool ConvertChars(unsigned char letter, bool suppress, int64_t width);
  bool ConvertScanSet(const unsigned char*& f, bool suppress, int64_t width);
  // Skips white space, then takes bytes and double-byte pairs while they are members of
  // the set (inverted: non-members) and the width and the field buffer allow; the first
  // that ends the field is given back.
  bool CollectField(unsigned char letter, const ScanSet& set, bool inverted, bool suppress, int64_t width);
  void StoreText(unsigned char letter, const char* bytes, size_t length);

  FileHandle file_;
  va_list* args_;
  int count_ = 0;
};

int Scanner::Run(const char* format) {
  const auto* f = reinterpret_cast<const unsigned char*>(format);
  while (*f != 0 && FileEofThunk(file_) == 0) {
    if (f[0] == '%' && f[1] != '%') {
      if (!Convert(f)) break;
      continue;
    }
    if (IsSpace(*f)) {
      while (IsSpace(*f)) ++f;
      if (!SkipSpaces()) break;
      continue;
    }
    // A literal run, compared byte by byte; "%%" stands for one '%'.
    const unsigned char* run = f;
    size_t length;
    if (*f == '%') {
      length = 1;
      f += 2;
    } else {
      while (*f != 0 && *f != '%' && !IsSpace(*f)) ++f;
      length = static_cast<size_t>(f - run);
    }
    bool ended = false;
    for (size_t i = 0; i < length; ++i) {
      unsigned char b;
      if (!Get(b)) {
        ended = true;
        break;
      }
      if (b != run[i]) break;  // the differing byte stays consumed
    }
    if (ended) break;
  }
  if (count_ == 0 && FileEofThunk(file_) != 0) return -1;
  return count_;
}

bool Scanner::Convert(const unsigned char*& f) {
  ++f;  // '%'
  bool suppress = false;
  if (*f == '*') {
    suppress = true;
    ++f;
  }
  int64_t width = -1;
  if (*f >= '0' && *f <= '9') {
    width = 0;
    while (*f >= '0' && *f <= '9') {
      if (width < 0x7FFFFFFF) width = width * 10 + (*f - '0');
      ++f;
    }
    if (width == 0) return false;
  }
  SizePrefix size = SizePrefix::kNone;
  if (*f == 'l' || *f == 'H') {
    size = SizePrefix::kLong;
    ++f;
  } else if (*f == 'h' || *f == 'L') {
    size = SizePrefix::kShort;
    ++f;
  } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
    size = SizePrefix::kInt64;
    f += 3;
  }
  const unsigned char letter = *f;
  if (letter == 0) return false;
  ++f;
  switch (letter) {
    case 'd': case 'D': case 'u': case 'U': case 'o': case 'O':
    case 'x': case 'X': case 'i': case 'I':
      return ConvertInteger(letter, suppress, width, size);
    case 'f': case 'F': case 'g': case 'G':
      return ConvertFloat(suppress, width, size);
    case 's': case 'S':
      return ConvertString(letter, suppress, width);
    case 'c': case 'C':
      return ConvertChars(letter, suppress, width);
    case '[':
      if (size != SizePrefix::kNone) return false;
      return ConvertScanSet(f, suppress, width);
    default:
      return false;  // not a conversion of this reader
  }
}

int DigitValue(unsigned char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

bool Scanner::ConvertInteger(unsigned char letter, bool suppress, int64_t width, SizePrefix size) {
  int base = 10;
  if (letter == 'o' || letter == 'O') base = 8;
  if (letter == 'x' || letter == 'X') base = 16;
  const bool baseFromText = letter == 'i' || letter == 'I';
  int64_t left = width < 0 ? INT64_MAX : width;
  unsigned char b;
  bool negative;
  if (!StartNumber(left, b, negative)) return false;
  uint64_t value = 0;
  int digits = 0;
  bool pending = true;  // b holds a byte not yet judged
  if (baseFromText) {
    if (b == '0') {
      digits = 1;  // the 0 is a digit of the value whatever follows
      pending = --left > 0 && Get(b);
      if (pending && b == 'x') {
        base = 16;
        pending = --left > 0 && Get(b);
      } else {
        base = 8;  // b, if any, is the first octal digit
      }
    }
  }
  while (pending) {
    const int d = DigitValue(b, base);
    if (d < 0) {
      GiveBack();
      break;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    ++digits;
    if (--left <= 0 || digits >= kMaxDigits) break;
    pending = Get(b);
  }
  if (digits == 0) return false;
  if (negative) value = 0 - value;
  if (!suppress) {
    switch (size) {
      case SizePrefix::kInt64: *va_arg(*args_, int64_t*) = static_cast<int64_t>(value); break;
      case SizePrefix::kShort: *va_arg(*args_, int16_t*) = static_cast<int16_t>(static_cast<uint16_t>(value)); break;
      default: *va_arg(*args_, int32_t*) = static_cast<int32_t>(static_cast<uint32_t>(value)); break;
    }
    ++count_;
  }
  return true;
}

bool Scanner::ConvertFloat(bool suppress, int64_t width, SizePrefix size) {
  int64_t left = width < 0 ? INT64_MAX : width;
  unsigned char b;
  bool negative;
  if (!StartNumber(left, b, negative)) return false;
  unsigned char integer[kMaxDigits], fraction[kMaxDigits], exponent[kMaxDigits];
  int ni = 0, nf = 0, ne = 0;
  bool dot = false, exponentLetter = false, exponentNegative = false, afterLetter = false;
  for (;;) {
    bool taken = true;
    bool letterNow = false;
    if (b >= '0' && b <= '9') {
      if (exponentLetter) {
        taken = ne < kMaxDigits;
        if (taken) exponent[ne++] = b;
      } else if (dot) {
        taken = nf < kMaxDigits;
        if (taken) fraction[nf++] = b;
      } else {
        taken = ni < kMaxDigits;
        if (taken) integer[ni++] = b;
      }
    } else if (b == '.' && !dot && !exponentLetter) {
      dot = true;
    } else if ((b == 'e' || b == 'E') && !exponentLetter) {
      exponentLetter = true;
      letterNow = true;
    } else if ((b == '+' || b == '-') && afterLetter) {
      exponentNegative = b == '-';
    } else {
      taken = false;
    }
    if (!taken) {
      GiveBack();
      break;
    }
    afterLetter = letterNow;
    if (--left <= 0 || !Get(b)) break;
  }
  if (ni == 0 && nf == 0) return false;

  double whole = 0.0;
  double factor = 1.0;
  for (int i = ni - 1; i >= 0; --i) {
    whole += (integer[i] - '0') * factor;
    factor *= 10.0;
  }
  double part = 0.0;
  factor = 0.1;
  for (int i = 0; i < nf; ++i) {
    part += (fraction[i] - '0') * factor;
    factor *= 0.1;
  }
  if (negative) {
    whole = -whole;
    part = -part;
  }
  int64_t power = 0;
  for (int i = 0; i < ne; ++i) {
    // Far beyond any finite result; the scaling below stops long before.
    if (power < 1'000'000'000) power = power * 10 + (exponent[i] - '0');
  }
  if (exponentNegative) power = -power;
  const double mantissa = part + whole;
  long double result = mantissa;
  if (mantissa != 0.0) {
    // The scale is built in extended precision; once it is infinite or zero no further
    // step can change the result.
    long double scale = 1.0L;
    if (power >= 0) {
      for (int64_t k = 0; k < power && !std::isinf(scale); ++k) scale *= 10.0;
    } else {
      for (int64_t k = 0; k < -power && scale != 0.0L; ++k) scale *= 0.1;
    }
    result = static_cast<long double>(mantissa) * scale;
  }
  if (!suppress) {
    if (size == SizePrefix::kLong) {
      *va_arg(*args_, double*) = static_cast<double>(result);
    } else {
      *va_arg(*args_, float*) = static_cast<float>(result);
    }
    ++count_;
  }
  return true;
}

void Scanner::StoreText(unsigned char letter, const char* bytes, size_t length) {
  if (letter == 'S' || letter == 'C') {
    std::u16string wide = plat::MultiByteToUtf16Lossy(std::string_view(bytes, length), CodePageOfCharSet());
    if (wide.size() > kMaxWideCharacters - 1) wide.resize(kMaxWideCharacters - 1);
    char16_t* out = va_arg(*args_, char16_t*);
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  } else {
    char* out = va_arg(*args_, char*);
    std::memcpy(out, bytes, length);
    out[length] = 0;
  }
}

bool Scanner::ConvertString(unsigned char letter, bool suppress, int64_t width) {
  // A field of anything but white space (so of every double-byte pair).
  ScanSet spaces;
  spaces.Add(' ', ' ');
  spaces.Add('\n', '\n');
  spaces.Add('\r', '\r');
  return CollectField(letter, spaces, true, suppress, width);
}

bool Scanner::ConvertChars(unsigned char letter, bool suppress, int64_t width) {
  size_t wanted = width < 0 ? 1 : static_cast<size_t>(width);
  if (wanted > kFieldBufferSize - 1) wanted = kFieldBufferSize - 1;
  char field[kFieldBufferSize];
  size_t n = 0;
  while (n < wanted) {
    unsigned char b;
    if (!Get(b)) break;
    field[n++] = static_cast<char>(b);
  }
  if (n == 0) return false;  // the file had ended
  if (!suppress) {
    StoreText(letter, field, n);
    ++count_;
  }
  return true;
}

bool Scanner::ConvertScanSet(const unsigned char*& f, bool suppress, int64_t width) {
  ScanSet set;
  bool inverted = false;
  if (*f == '^') {
    inverted = true;
    ++f;
  }
  auto nextCode = [](const unsigned char*& p) -> uint32_t {
    if (IsLead(p[0]) && p[1] != 0) {
      const uint32_t code = (static_cast<uint32_t>(p[0]) << 8) | p[1];
      p += 2;
      return code;
    }
    return *p++;
  };
  const unsigned char* setStart = f;
  bool havePrevious = false;
  uint32_t previous = 0;
  while (*f != 0 && *f != ']') {
    const bool inBounds = static_cast<size_t>(f - setStart) < kMaxScanSetBytes;
    if (*f == '-' && havePrevious && f[1] != 0 && f[1] != ']') {
      ++f;
      const uint32_t last = nextCode(f);
      if (inBounds) set.Add(std::min(previous, last), std::max(previous, last));
      havePrevious = false;
      continue;
    }
    previous = nextCode(f);
    havePrevious = true;
    if (inBounds) set.Add(previous, previous);
  }
  if (*f == ']') ++f;

  return CollectField('[', set, inverted, suppress, width);
}

bool Scanner::CollectField(unsigned char letter, const ScanSet& set, bool inverted, bool suppress,
                           int64_t width) {
  int64_t left = width < 0 ? INT64_MAX : width;
  if (!SkipSpaces()) return false;
  char field[kFieldBufferSize];
  size_t n = 0;
  while (left > 0 && n < kFieldBufferSize - 1) {
    unsigned char b;
    if (!Get(b)) break;
    if (IsLead(b)) {
      unsigned char trail;
      if (!Get(trail)) {
        // A lone lead byte at the end of the file is judged as a single byte.
        if (set.single.test(b) != inverted) field[n++] = static_cast<char>(b);
        else GiveBack();
        break;
      }
      const bool member = set.pairs.test((static_cast<uint32_t>(b) << 8) | trail);
      // A pair that the width or the buffer cannot take whole stays in the file, so a
      // field of width N never holds more than N bytes.
      if (member == inverted || left < 2 || n + 2 > kFieldBufferSize - 1) {
        GiveBack(2);
        break;
      }
      field[n++] = static_cast<char>(b);
      field[n++] = static_cast<char>(trail);
      left -= 2;
      continue;
    }
    if (set.single.test(b) == inverted) {
      GiveBack();
      break;
    }
    field[n++] = static_cast<char>(b);
    --left;
  }
  if (!suppress) {
    StoreText(letter, field, n);
    ++count_;
  }
  return true;
}

}  // namespace

int SkipFileSpaces(FileHandle file, int* endFlag) {
  for (;;) {
    unsigned char c;
    if (!ReadByte(file, c)) {
      if (endFlag != nullptr) *endFlag = 1;
      return 0;
    }
    if (!IsSpace(c)) {
      FileSeekThunk(file, -1, 1);
      return 0;
    }
  }
}

int FileScanf(FileHandle file, const char* format, va_list args) {
  if (format == nullptr) return 0;
  va_list copy;
  va_copy(copy, args);
  Scanner scanner(file, &copy);
  const int result = scanner.Run(format);
  va_end(copy);
  return result;
}

int ReadFileFormatted(FileHandle file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = FileScanf(file, format, args);
  va_end(args);
  return result;
}
