/*
 * Finds Ogg pages by their capture pattern and rewrites their checksums with libogg. The scan
 * steps one byte past a false match and jumps a whole page past a real one. The fixer reuses those
 * starts and hands each page's header and body spans to `ogg_page_checksum_set`.
 */
#include "media/sound/tests/fuzz/ogg_pages.h"

#include <ogg/ogg.h>

#include <cstring>

std::vector<size_t> OggPageStarts(const uint8_t* data, size_t size) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + 27 <= size;) {
    if (std::memcmp(data + at, "OggS", 4) != 0) {
      ++at;
      continue;
    }
    // Byte 26 holds the segment count, and the body length is the sum of the lacing values. For
    // example, segments 255 and 10 give a header of 29 bytes and a body of 265 bytes.
    const size_t header = 27 + size_t(data[at + 26]);
    size_t body = 0;
    if (at + header <= size) {
      for (size_t i = 27; i < header; ++i) body += data[at + i];
    }
    if (at + header > size || at + header + body > size) {
      ++at;  // not a page here after all; a later capture pattern may start one
      continue;
    }
    starts.push_back(at);
    at += header + body;
  }
  return starts;
}

void FixOggChecksums(uint8_t* data, size_t size) {
  for (const size_t at : OggPageStarts(data, size)) {
    const long header = 27 + data[at + 26];
    long body = 0;
    for (long i = 27; i < header; ++i) body += data[at + size_t(i)];
    ogg_page page{data + at, header, data + at + size_t(header), body};
    ogg_page_checksum_set(&page);
  }
}
