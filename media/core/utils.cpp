/*
 * Gives the library its text helpers that step over double-byte characters, full-path building,
 * byte and number conversions, a growable ring buffer and a doubly linked list with sentinels. The
 * text helpers rely on IsLeadByte, which reads the global character-set kind that the window code
 * chooses from the OEM code page. MakeFullPath picks a root from the path or base, splits the rest
 * into components, handles "." and "..", and appends everything into a size-limited PathOut that
 * is copied out only when nothing overflowed. RingBufferReserve grows the ring by copying its
 * stored bytes into one new block starting at 0, and RingBufferRead takes or peeks bytes in order,
 * wrapping at capacity.
 */
#include "media/core/utils.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "media/core/file_access.h"
#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/platform/path.h"

// ---------------------------------------------------------------- text

int IsLeadByte(const char* p, int kind) {
  const unsigned char c = static_cast<unsigned char>(*p);
  // Kinds 2, 3 and 4 count any byte from 0x80 up as a lead byte; every other kind, 1 included,
  // goes to the platform's Shift JIS test.
  if (kind == 2 || kind == 3 || kind == 4) return c >= 0x80 ? 1 : 0;
  return plat::IsSjisLeadByte(c) ? 1 : 0;
}

// ChooseCharacterSet in window.cpp sets the kind: 932 gives 1, 936 gives 4, 949 gives 2, 950 gives
// 3, and any other code page gives 1.
int IsLeadByte(const char* p) { return IsLeadByte(p, g_charSetKind); }

char* CopyString(char* dst, const char* src) {
  // Unbounded: the terminator is copied too, and the start of dst is returned.
  char* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

size_t BoundedTextLength(const char* text, size_t size) {
  // A byte is counted as a pair only when a non-zero byte follows it. With size 3 and "a" followed
  // by a pair, i reaches 1, the pair would end at 3 > 2, so 1 is returned and the pair is left out
  // whole.
  if (size == 0) return 0;
  const size_t limit = size - 1;
  size_t i = 0;
  while (text[i] != 0) {
    size_t step = (IsLeadByte(text + i) && text[i + 1] != 0) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

char* CopyStringBounded(char* dst, const char* src, int n) {
  // Even n < 1 writes a terminator at dst[0], so dst needs at least one byte.
  if (n < 1) {
    dst[0] = 0;
    return dst;
  }
  // len is at most n - 1, which keeps dst[len] inside the n bytes.
  size_t len = BoundedTextLength(src, static_cast<size_t>(n));
  std::memcpy(dst, src, len);
  dst[len] = 0;
  return dst;
}

char* FindCharInString(const char* text, int byte) {
  const char target = static_cast<char>(byte);
  // The terminator is never found: a zero byte, null text or empty text gives null.
  if (text == nullptr || *text == 0) return nullptr;
  for (const char* p = text; *p != 0;) {
    // Pairs are skipped whole, so a trail byte equal to the target is never matched; a lead byte
    // left alone before the terminator ends the search with null.
    if (IsLeadByte(p)) {
      if (p[1] == 0) break;
      p += 2;
      continue;
    }
    if (*p == target) return const_cast<char*>(p);
    ++p;
  }
  return nullptr;
}

// Only equality is reported, with no ordering: any difference gives 1.
int CompareStrings(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 0 : 1; }

char* UpperCaseString(char* text) {
  char* p = text;
  while (*p != 0) {
    if (IsLeadByte(p)) {
      // A lead byte left alone at the end is stepped over, so the returned pointer still lands on
      // the terminator.
      if (p[1] == 0) {
        ++p;
        break;
      }
      p += 2;
      continue;
    }
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    ++p;
  }
  return p;
}

int GetLibraryCurrentDirectory(char* out, size_t outSize) {
  // Read through the installed file-access table, whose set may keep a directory of its own.
  char cwd[kQzMaxPath];
  // The buffer starts empty, so a table with no getter ends in the -1 path below.
  cwd[0] = 0;
  const FileFunctionTable* table = GetFileFunctionTable();
  if (table->getCurrentDirectory != nullptr) table->getCurrentDirectory(cwd);
  cwd[kQzMaxPath - 1] = 0;
  const size_t length = std::strlen(cwd);
  // An empty directory, or one whose text and terminator do not fit, gives -1, and out becomes ""
  // whenever it has at least one byte.
  if (length == 0 || length + 1 > outSize) {
    if (outSize > 0) out[0] = 0;
    return -1;
  }
  std::memcpy(out, cwd, length + 1);
  return 0;
}

namespace {

// True when the last character (not a trail byte) is a separator.
bool EndsWithSeparator(const char* s, size_t len) {
  bool last = false;
  // A pair resets the flag, so a trail byte that looks like a separator does not count.
  for (size_t i = 0; i < len;) {
    if (IsLeadByte(s + i) && i + 1 < len) {
      last = false;
      i += 2;
      continue;
    }
    last = plat::IsPathSeparator(s[i]);
    ++i;
  }
  return last;
}

// Output under construction, refusing to grow past its limit.
struct PathOut {
  std::string text;
  size_t limit;  // bytes including the terminator
  bool overflow = false;
  void Append(const char* s, size_t n) {
    // The terminator must still fit: with limit 8 and 5 bytes held, 3 more are refused and 2 are
    // taken. A refused append leaves text as it was, but overflow stays set and MakeFullPath
    // throws the result away.
    if (text.size() + n + 1 > limit) {
      overflow = true;
      return;
    }
    text.append(s, n);
  }
};

// ".." removes the last component: back to the previous backslash; after a slash or a
// drive's colon the cut stops (the slash or colon stays).
void RemoveLastComponent(std::string& out) {
  size_t cut = std::string::npos;
  bool keepDelimiter = false;
  // Tracks the last delimiter outside pairs. "C:\a\b" is cut at the backslash before "b" and gives
  // "C:\a"; in "C:" the cut lands on the colon, which stays, so ".." never climbs above the drive.
  for (size_t i = 0; i < out.size();) {
    if (IsLeadByte(out.c_str() + i) && i + 1 < out.size()) {
      i += 2;
      continue;
    }
    if (out[i] == '\\') {
      cut = i;
      keepDelimiter = false;
    } else if (out[i] == '/' || out[i] == ':') {
      cut = i;
      keepDelimiter = true;
    }
    ++i;
  }
  if (cut == std::string::npos) return;
  out.resize(keepDelimiter ? cut + 1 : cut);
}

void ApplyComponent(PathOut& out, const std::string& comp, bool followedBySeparator) {
  // Empty components, which come from doubled separators, add nothing. "." and ".." are handled
  // only when a separator follows them; otherwise they are appended as they are.
  if (comp.empty()) return;
  if (followedBySeparator) {
    if (comp == ".") return;
    if (comp == "..") {
      RemoveLastComponent(out.text);
      return;
    }
  }
  out.Append("\\", 1);
  out.Append(comp.data(), comp.size());
}

}  // namespace

int MakeFullPath(const char* path, char* out, size_t outSize, const char* base) {
  if (out == nullptr || outSize == 0) return -1;
  char cwd[kQzMaxPath];
  // With no base, the library's current directory is used, or "" when it cannot be read.
  if (base == nullptr) {
    if (GetLibraryCurrentDirectory(cwd, sizeof cwd) != 0) cwd[0] = 0;
    base = cwd;
  }
  PathOut result{std::string(), outSize};

  if (path == nullptr) {
    result.Append(base, std::strlen(base));
  } else {
    const char* p = path;
    // Two equal leading separators give one backslash; since every component is appended with a
    // backslash in front, "\\srv\x" rebuilds as "\\srv\x".
    if (plat::IsPathSeparator(p[0]) && p[1] == p[0]) {
      // Network path: a single backslash, the server name follows as the first component.
      result.Append("\\", 1);
      p += 2;
    } else if (plat::IsPathSeparator(p[0])) {
      result.Append(base, std::min<size_t>(2, std::strlen(base)));
      p += 1;
    } else if (p[0] != 0 && p[1] == ':') {
      result.Append(p, 2);
      p += 2;
      if (plat::IsPathSeparator(*p)) ++p;
    } else {
      size_t len = std::strlen(base);
      // A trailing separator on base is dropped, because each component brings its own backslash:
      // "C:\game\" with "a" gives "C:\game\a".
      if (EndsWithSeparator(base, len)) --len;
      result.Append(base, len);
    }

    std::string comp;
    while (*p != 0) {
      // Pairs go into the component whole, so their trail byte is never taken as a separator.
      if (IsLeadByte(p) && p[1] != 0) {
        comp.append(p, 2);
        p += 2;
        continue;
      }
      if (plat::IsPathSeparator(*p)) {
        ApplyComponent(result, comp, true);
        comp.clear();
        ++p;
        continue;
      }
      comp.push_back(*p++);
    }
    ApplyComponent(result, comp, false);
  }

  if (result.overflow) {
    out[0] = 0;
    WriteLogFormat("パスが長すぎます(%d byte 以内): %s", static_cast<int>(outSize - 1),
                   path != nullptr ? path : base);
    return -1;
  }
  // Fits, because every Append kept size + 1 within outSize.
  std::memcpy(out, result.text.c_str(), result.text.size() + 1);
  return 0;
}

// ---------------------------------------------------------------- bytes and numbers

int FillBytes(void* dst, int value, size_t n) {
  std::memset(dst, value, n);
  // Returns the fill value, not dst.
  return value;
}

int CompareBytes(const void* a, const void* b, size_t n) {
  // Equal, or n of 0, gives 0; any difference gives 1, with no ordering.
  return (n == 0 || std::memcmp(a, b, n) == 0) ? 0 : 1;
}

int ComparePrefixBytes(const void* a, const void* b, int n) {
  // A negative length counts as unequal.
  if (n < 0) return 1;
  if (n == 0) return 0;
  return std::memcmp(a, b, static_cast<size_t>(n)) == 0 ? 0 : 1;
}

void CopyBytes(void* dst, const void* src, size_t n) {
  if (n > 0) std::memcpy(dst, src, n);
}

void MoveBytes(void* dst, const void* src, size_t n) {
  // memmove copes with overlapping ranges; the same pointer or n of 0 copies nothing.
  if (dst == src || n == 0) return;
  std::memmove(dst, src, n);
}

void SinCosFloat(float angle, float* sine, float* cosine) {
  // Both at extended precision, each rounded to float once.
  const long double a = angle;
  *sine = static_cast<float>(std::sin(a));
  *cosine = static_cast<float>(std::cos(a));
}

// The negation is done unsigned, so INT_MIN comes back as INT_MIN instead of overflowing.
int AbsInt(int v) { return v < 0 ? static_cast<int>(0u - static_cast<unsigned>(v)) : v; }
float AbsFloat(float v) { return std::fabs(v); }
float SqrtFloat(float v) { return std::sqrt(v); }

int FloatToIntTrunc(float v) {
  // Out of range and NaN give the "integer indefinite" value, INT_MIN.
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT_MIN;
  return static_cast<int>(v);
}

int DoubleToIntTrunc(double v) {
  // Every double strictly between these bounds truncates into the int range: -2147483648.9 gives
  // INT_MIN, and 2147483647.9 gives INT_MAX.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
  return static_cast<int>(v);
}

void RectDoubleToInt(const double in[4], int out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = DoubleToIntTrunc(in[i]);
}

int ParseDecimalInt(const char* text) {
  const char* p = text;
  while (*p != 0 && !(*p >= '0' && *p <= '9') && *p != '-') ++p;
  // Leading bytes that are neither digits nor '-' are skipped, so "x=42" gives 42. Text with
  // neither gives -1, and a lone '-' gives 0.
  if (*p == 0) return -1;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  uint32_t value = 0;
  // Unsigned accumulation wraps modulo 2^32: "4294967297" gives 1.
  while (*p >= '0' && *p <= '9') {
    value = value * 10u + static_cast<uint32_t>(*p - '0');
    ++p;
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

char* IntToText(int value, char* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char* p = buffer;
  if (value == 0) {
    p[0] = '0';
    p[1] = 0;
    return buffer;
  }
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *p++ = '-';
    magnitude = 0u - magnitude;
  }
  char digits[33];
  int count = 0;
  // Digits come out least significant first and are reversed below: 255 in radix 16 gives "f",
  // "f", hence "ff". digits holds the 32 that radix 2 needs.
  while (magnitude != 0) {
    uint32_t d = magnitude % static_cast<uint32_t>(radix);
    digits[count++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
    magnitude /= static_cast<uint32_t>(radix);
  }
  while (count > 0) *p++ = digits[--count];
  *p = 0;
  return buffer;
}

// ---------------------------------------------------------------- ring buffer

void RingBufferWrapIndices(RingBuffer* ring) {
  // Only an index that has advanced exactly to capacity is moved back to 0.
  if (ring->start == ring->capacity) ring->start = 0;
  if (ring->end == ring->capacity) ring->end = 0;
}

int RingBufferReserve(RingBuffer* ring, int n) {
  RingBufferWrapIndices(ring);
  // Nothing changes when n more bytes already fit.
  if (static_cast<int64_t>(ring->capacity) >= static_cast<int64_t>(ring->stored) + n) return 0;
  // Grows to stored * 1.5 + n + 1000: with 4000 stored and n 100 the new block is 7100 bytes.
  const int64_t wanted = static_cast<int64_t>(ring->stored) * 3 / 2 + n + 1000;
  uint8_t* block = nullptr;
  if (wanted <= INT32_MAX) block = static_cast<uint8_t*>(QZ_ALLOC(static_cast<size_t>(wanted)));
  // A failed or oversized allocation frees the ring and zeroes it, so the stored bytes are lost.
  if (block == nullptr) {
    FreeTracked(ring->data);
    *ring = RingBuffer{};
    WriteLogFormat("リングバッファの再確保に失敗しました(確保しようとしたサイズ %lld byte)",
                   static_cast<long long>(wanted));
    return -1;
  }
  if (ring->stored > 0) {
    // The stored bytes run from start to the block's end and then from 0: with capacity 10, start
    // 7 and 5 stored, bytes 7 to 9 are copied, then 0 to 1.
    const int32_t firstPiece = std::min(ring->stored, ring->capacity - ring->start);
    std::memcpy(block, ring->data + ring->start, static_cast<size_t>(firstPiece));
    if (firstPiece < ring->stored) {
      std::memcpy(block + firstPiece, ring->data, static_cast<size_t>(ring->stored - firstPiece));
    }
  }
  FreeTracked(ring->data);
  ring->data = block;
  ring->capacity = static_cast<int32_t>(wanted);
  ring->start = 0;
  ring->end = ring->stored;
  return 0;
}

int RingBufferRead(RingBuffer* ring, void* dst, int n, int peek) {
  // A negative n, or one larger than stored, reads nothing and gives -1.
  if (n < 0 || ring->stored < n) return -1;
  RingBufferWrapIndices(ring);
  uint8_t* out = static_cast<uint8_t*>(dst);
  int32_t index = ring->start;
  for (int i = 0; i < n; ++i) {
    if (index >= ring->capacity) index = 0;
    out[i] = ring->data[index++];
  }
  if (!peek) {
    // The sum is taken in 64 bits before the modulo; a peek leaves start and stored as they were.
    ring->start = ring->capacity > 0 ? static_cast<int32_t>((static_cast<int64_t>(ring->start) + n) % ring->capacity) : 0;
    ring->stored -= n;
  }
  return 0;
}

int RingBufferFree(RingBuffer* ring) {
  FreeTracked(ring->data);
  *ring = RingBuffer{};
  return 0;
}

// ---------------------------------------------------------------- list

int ListInit(ListNode* head, ListNode* tail) {
  *head = ListNode{-1, 0, nullptr, tail};
  *tail = ListNode{-1, 0, head, nullptr};
  return 0;
}

int ListInsertAfter(ListNode* after, ListNode* node, intptr_t key, intptr_t data) {
  // Fills in the node's own links before the neighbours point at it; an `after` with no next, such
  // as the tail, is accepted.
  node->key = key;
  node->data = data;
  node->prev = after;
  node->next = after->next;
  if (after->next != nullptr) after->next->prev = node;
  after->next = node;
  return 0;
}

int ListRemove(ListNode* node) {
  // The neighbours are checked for null, and the node's links are cleared, so a second removal of
  // the same node changes nothing.
  if (node->prev != nullptr) node->prev->next = node->next;
  if (node->next != nullptr) node->next->prev = node->prev;
  node->prev = nullptr;
  node->next = nullptr;
  return 0;
}
