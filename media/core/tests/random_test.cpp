#include "media/core/random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// The reference generator: the standard MT19937 recurrence and tempering, loaded with
// the state that the 1998 seeding rule gives.
std::mt19937 ReferenceSeeded1998(uint32_t seed) {
  std::stringstream state;
  uint32_t s = seed;
  for (int i = 0; i < 624; ++i) {
    uint32_t word = s & 0xFFFF0000u;
    s = s * 69069u + 1u;
    word |= (s & 0xFFFF0000u) >> 16;
    s = s * 69069u + 1u;
    state << word << ' ';
  }
  std::mt19937 engine;
  state >> engine;
  return engine;
}

TEST(RandomTest, UnseededDrawsMatchSeed4357AndTheReference) {
  // This test must run first in its process: nothing has seeded the generator yet.
  std::vector<uint32_t> unseeded;
  for (int i = 0; i < 1300; ++i) unseeded.push_back(NextRandomWord());
  std::mt19937 reference = ReferenceSeeded1998(4357);
  for (int i = 0; i < 1300; ++i) ASSERT_EQ(unseeded[i], reference()) << "draw " << i;
  SeedRandom(4357);
  for (int i = 0; i < 1300; ++i) ASSERT_EQ(NextRandomWord(), unseeded[i]) << "draw " << i;
}

TEST(RandomTest, OtherSeedsFollowTheReferenceAcrossBlocks) {
  for (uint32_t seed : {0u, 1u, 0x7FFFFFFFu, 123456789u}) {
    SeedRandom(seed);
    std::mt19937 reference = ReferenceSeeded1998(seed);
    // The 625th draw comes from a freshly generated block.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(NextRandomWord(), reference()) << seed << " draw " << i;
  }
}

TEST(RandomTest, GetRandomScalesOneWordPerCall) {
  SeedRandom(99);
  std::mt19937 reference = ReferenceSeeded1998(99);
  for (int i = 0; i < 1000; ++i) {
    const uint64_t r = reference();
    const int n = i % 7 == 0 ? 0 : 1000;
    const int v = GetRandom(n);
    EXPECT_EQ(v, static_cast<int>((r * (static_cast<uint64_t>(n) + 1)) >> 32));
    EXPECT_GE(v, 0);
    EXPECT_LE(v, n);
  }
  // The extremes of the scaling reach both ends.
  bool sawZero = false, sawMax = false;
  for (int i = 0; i < 20000; ++i) {
    int v = GetRandom(1000);
    sawZero |= v == 0;
    sawMax |= v == 1000;
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawMax);
}

}  // namespace
