// Ogg pages of fuzz inputs. A page whose checksum does not match is dropped by the Ogg
// layer before any packet is read, so damage made at random rarely gets past it: the
// drivers of Ogg readers give the pages of a damaged input good checksums again (most of
// the time, so that bad checksums stay exercised too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The starts of the well-formed pages in `size` bytes: the capture pattern, the segment
// table and the body inside the data.
std::vector<size_t> OggPageStarts(const uint8_t* data, size_t size);
// Gives every page that still has its shape a good checksum.
void FixOggChecksums(uint8_t* data, size_t size);

// For the fuzz build: a libFuzzer custom mutator that damages the input with libFuzzer's
// own mutations, then mends the pages' checksums three times in four.
#ifdef QZ_FUZZ_NO_MAIN
#define QZ_OGG_FUZZ_MUTATOR                                                                         \
  extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);                  \
  extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) { \
    size = LLVMFuzzerMutate(data, size, maxSize);                                                   \
    if (seed % 4 != 0) FixOggChecksums(data, size);                                                 \
    return size;                                                                                    \
  }
#else
#define QZ_OGG_FUZZ_MUTATOR
#endif
