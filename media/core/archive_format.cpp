#include "media/core/archive_format.h"

#include <cstring>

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
  size_t produced = 0;
  while (p < end) {
    if (*p != escape) {
      // A run of literals up to the next escape byte.
      const auto* next = static_cast<const uint8_t*>(std::memchr(p, escape, static_cast<size_t>(end - p)));
      const size_t run = static_cast<size_t>((next != nullptr ? next : end) - p);
      if (run > decodedSize - produced) return -1;
      std::memcpy(out + produced, p, run);
      produced += run;
      p += run;
      continue;
    }
    if (end - p < 2) return -1;
    uint32_t code = p[1];
    p += 2;
    if (code == escape) {
      if (produced >= decodedSize) return -1;
      out[produced++] = escape;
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
    if (distance > produced || length > decodedSize - produced) return -1;
    uint8_t* to = out + produced;
    const uint8_t* from = to - distance;
    if (distance >= length) {
      std::memcpy(to, from, length);
    } else {
      // The copy overlaps what it writes: it repeats the last `distance` bytes.
      for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
    }
    produced += length;
  }
  if (produced != decodedSize) return -1;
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
