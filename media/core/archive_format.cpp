#include "media/core/archive_format.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/core/utils.h"
#include "media/platform/path.h"

namespace {

uint8_t RotateLeft(uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }
uint8_t RotateRight(uint8_t v, int n) { return static_cast<uint8_t>((v >> n) | (v << (8 - n))); }

}  // namespace

int ArchiveCodeKindOf(uint32_t codePage) {
  switch (codePage) {
    case 932: return 1;
    case 949: return 2;
    case 950: return 3;
    case 936: return 4;
    default: return 0;
  }
}

void DeriveArchiveKey(const char* keyString, uint8_t key[kArchiveKeySize]) {
  const size_t length = keyString != nullptr ? std::strlen(keyString) : 0;
  if (length == 0) {
    std::memset(key, kArchiveNoKeyFillByte, kArchiveKeySize);
  } else if (length >= kArchiveKeySize) {
    std::memcpy(key, keyString, kArchiveKeySize);
  } else {
    // Whole copies while they fit, then the first bytes of the string.
    size_t at = 0;
    while (at + length <= kArchiveKeySize) {
      std::memcpy(key + at, keyString, length);
      at += length;
    }
    std::memcpy(key + at, keyString, kArchiveKeySize - at);
  }
  key[0] = static_cast<uint8_t>(~key[0]);
  key[1] = RotateLeft(key[1], 4);
  key[2] = static_cast<uint8_t>(key[2] ^ 0x8A);
  key[3] = static_cast<uint8_t>(~RotateLeft(key[3], 4));
  key[4] = static_cast<uint8_t>(~key[4]);
  key[5] = static_cast<uint8_t>(key[5] ^ 0xAC);
  key[6] = static_cast<uint8_t>(~key[6]);
  key[7] = static_cast<uint8_t>(~RotateRight(key[7], 3));
  key[8] = RotateLeft(key[8], 3);
  key[9] = static_cast<uint8_t>(key[9] ^ 0x7F);
  key[10] = static_cast<uint8_t>(RotateLeft(key[10], 4) ^ 0xD6);
  key[11] = static_cast<uint8_t>(key[11] ^ 0xCC);
}

void SecondArchiveKey(uint8_t key[kArchiveKeySize]) { std::memset(key, kArchiveSecondKeyByte, kArchiveKeySize); }

void ApplyArchiveKey(void* data, size_t length, uint64_t fileOffset, const uint8_t key[kArchiveKeySize]) {
  auto* p = static_cast<uint8_t*>(data);
  size_t k = static_cast<size_t>(fileOffset % kArchiveKeySize);
  for (size_t i = 0; i < length; ++i) {
    p[i] ^= key[k];
    if (++k == kArchiveKeySize) k = 0;
  }
}

int MakeArchiveSearchKey(const char* component, int codeKind, ArchiveSearchKey* key) {
  size_t n = 0;
  uint16_t sum = 0;
  const char* p = component;
  while (*p != 0 && !plat::IsPathSeparator(*p)) {
    if (IsLeadByte(p, codeKind) && p[1] != 0) {
      if (n + 2 >= kArchiveSearchKeyBytes) return -1;
      key->bytes[n++] = static_cast<uint8_t>(p[0]);
      key->bytes[n++] = static_cast<uint8_t>(p[1]);
      sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(p[0]) + static_cast<uint8_t>(p[1]));
      p += 2;
      continue;
    }
    char c = *p++;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (n + 1 >= kArchiveSearchKeyBytes) return -1;
    key->bytes[n++] = static_cast<uint8_t>(c);
    sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
  }
  const size_t padded = (n + 4) & ~static_cast<size_t>(3);  // at least one NUL
  std::memset(key->bytes + n, 0, padded - n);
  key->words = static_cast<uint16_t>((n + 4) / 4);
  key->sum = sum;
  return static_cast<int>(p - component);
}

uint32_t ArchiveBlockDecodedSize(const void* source) { return ReadLe32(static_cast<const uint8_t*>(source)); }

uint64_t MaxArchiveDecodedSize(uint64_t encodedSize) {
  // The best a token can do is 4 bytes (escape, code, length byte, 1-byte distance) for
  // 8195 bytes of output: never more than 2049 bytes per encoded byte.
  return encodedSize * 2049;
}

namespace {

// Copies 16 bytes (or 8) as one unaligned load and store.
inline void Copy16(uint8_t* to, const uint8_t* from) {
  uint8_t chunk[16];
  std::memcpy(chunk, from, 16);
  std::memcpy(to, chunk, 16);
}
inline void Copy8(uint8_t* to, const uint8_t* from) {
  uint8_t chunk[8];
  std::memcpy(chunk, from, 8);
  std::memcpy(to, chunk, 8);
}

// A match's bytes: `length` bytes from `distance` bytes back, the source overlapping the
// copy when the distance is shorter than the length (it then repeats the last `distance`
// bytes). room is the output left from `to`; the caller has checked the distance against
// the bytes produced and the length against room.
inline void CopyMatch(uint8_t* to, uint32_t distance, uint32_t length, size_t room) {
  const uint8_t* from = to - distance;
  if (distance >= 16 && room >= length + 31) {
    // Each 16 bytes read lie wholly before the 16 written; the stores may reach up to 31
    // bytes past the match, inside the output, where the next tokens write again. Most
    // matches take the first 32 bytes alone.
    Copy16(to, from);
    Copy16(to + 16, from + 16);
    for (uint32_t i = 32; i < length; i += 16) Copy16(to + i, from + i);
  } else if (distance >= 16 && room >= length + 15) {
    uint32_t i = 0;
    do {
      Copy16(to + i, from + i);
      i += 16;
    } while (i < length);
  } else if (distance >= 8 && room >= length + 7) {
    uint32_t i = 0;
    do {
      Copy8(to + i, from + i);
      i += 8;
    } while (i < length);
  } else if (distance >= length) {
    std::memcpy(to, from, length);
  } else if (distance == 1) {
    std::memset(to, *from, length);
  } else {
    for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

}  // namespace

int64_t DecodeArchiveBlock(const void* source, size_t sourceSize, void* destination, size_t capacity) {
  const auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  if (sourceSize < kArchiveBlockHeadSize) return -1;
  const uint32_t decodedSize = ReadLe32(in);
  const uint32_t encodedSize = ReadLe32(in + 4);
  const uint8_t escape = in[8];
  if (encodedSize < kArchiveBlockHeadSize || encodedSize > sourceSize) return -1;
  if (decodedSize > capacity || decodedSize > MaxArchiveDecodedSize(encodedSize - kArchiveBlockHeadSize)) return -1;

  const uint8_t* p = in + kArchiveBlockHeadSize;
  const uint8_t* const end = in + encodedSize;
  uint8_t* o = out;
  uint8_t* const outEnd = out + decodedSize;

  // Literals and matches are mostly short. While 24 bytes of input and 16 of output remain,
  // literals go 16 at a time by whole unaligned loads and stores, the escape byte looked
  // for among the 16 by one comparison; every token is preceded by such a step, which
  // takes no literal when the token follows another, so that no branch guesses between
  // the two. A token is read whole: it never takes more than 6 bytes, and 8 remain after
  // the step. Bytes stored past
  // a run's or a match's end lie inside the output and are written again by the tokens
  // after it. Every match is checked against the bytes produced and the room left.
#if defined(__SSE2__)
  const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
  while (end - p >= 24 && outEnd - o >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escapes)));
    const int n = found != 0 ? __builtin_ctz(found) : 16;
    p += n;
    o += n;
    if (n == 16) continue;  // the run goes on
    uint32_t code = p[1];
    if (code == escape) {
      if (o == outEnd) return -1;
      *o++ = escape;
      p += 2;
      continue;
    }
    if (code > escape) code -= 1;
    const uint32_t lengthByte = (code >> 2) & 1;
    const uint32_t length = ((code >> 3) | (static_cast<uint32_t>(p[2]) << 5 & (0u - lengthByte))) + kArchiveMinMatch;
    const uint32_t distanceBytes = (code & 3) + 1;
    if (distanceBytes == 4) return -1;  // no distance field of that size
    const uint8_t* field = p + 2 + lengthByte;
    const uint32_t distance = (ReadLe32(field) & (0xFFFFFFu >> (24 - 8 * distanceBytes))) + 1;
    p = field + distanceBytes;
    const size_t room = static_cast<size_t>(outEnd - o);
    if (distance > static_cast<size_t>(o - out) || length > room) return -1;
    CopyMatch(o, distance, length, room);
    o += length;
  }
#endif

  // The last bytes, or every byte without the 16-byte registers: each token checked
  // against the input as well.
  while (p < end) {
    if (*p != escape) {
      // A run of literals up to the next escape byte.
      const auto* next = static_cast<const uint8_t*>(std::memchr(p, escape, static_cast<size_t>(end - p)));
      const size_t run = static_cast<size_t>((next != nullptr ? next : end) - p);
      if (run > static_cast<size_t>(outEnd - o)) return -1;
      std::memcpy(o, p, run);
      o += run;
      p += run;
      continue;
    }
    if (end - p < 2) return -1;
    uint32_t code = p[1];
    p += 2;
    if (code == escape) {
      if (o == outEnd) return -1;
      *o++ = escape;
      continue;
    }
    if (code > escape) code -= 1;
    uint32_t length = code >> 3;
    if ((code & 4) != 0) {
      if (p >= end) return -1;
      length |= static_cast<uint32_t>(*p++) << 5;
    }
    length += kArchiveMinMatch;
    const uint32_t distanceBytes = (code & 3) + 1;
    if (distanceBytes == 4) return -1;  // no distance field of that size
    if (static_cast<size_t>(end - p) < distanceBytes) return -1;
    uint32_t distance = p[0];
    if (distanceBytes >= 2) distance |= static_cast<uint32_t>(p[1]) << 8;
    if (distanceBytes == 3) distance |= static_cast<uint32_t>(p[2]) << 16;
    distance += 1;
    p += distanceBytes;
    const size_t room = static_cast<size_t>(outEnd - o);
    if (distance > static_cast<size_t>(o - out) || length > room) return -1;
    CopyMatch(o, distance, length, room);
    o += length;
  }
  if (o != outEnd) return -1;
  return decodedSize;
}

int64_t DecompressArchiveData(const void* source, void* destination) {
  if (source == nullptr) return -1;
  const auto* in = static_cast<const uint8_t*>(source);
  const uint32_t decodedSize = ReadLe32(in);
  if (destination == nullptr) return decodedSize;
  // The head is all there is to bound the input by.
  return DecodeArchiveBlock(source, ReadLe32(in + 4), destination, decodedSize);
}

int MatchWildcard(const char* name, const char* pattern, int codeKind) {
  const char* n = name;
  const char* p = pattern;
  for (;;) {
    if (*p == 0) return *n == 0 ? 1 : 0;
    if (IsLeadByte(p, codeKind) && p[1] != 0) {
      if (n[0] != p[0] || n[1] != p[1]) return 0;
      n += 2;
      p += 2;
      continue;
    }
    if (*p == '?') {
      if (*n == 0) return 0;
      ++n;
      ++p;
      continue;
    }
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == 0) return 1;
      while (*n != 0 && *n != *p) ++n;
      if (*n == 0) return 0;
      ++n;
      ++p;
      continue;
    }
    if (*n != *p) return 0;
    ++n;
    ++p;
  }
}
