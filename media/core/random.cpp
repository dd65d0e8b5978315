/*
 * MT19937 generator: all 624 state words are regenerated and tempered a whole block at a time into
 * g_output, and NextRandomWord hands them out in order, seeding with 4357 on first use if no seed
 * was given.
 */
#include "media/core/random.h"

#include "media/platform/system_info.h"

namespace {

constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;

uint32_t g_state[kN];
uint32_t g_output[kN];
int g_index = kN;
int g_seeded = 0;
// Set when the processor has MMX; the original then ran the recurrence two words at a
// time. The scalar code below gives identical words on every processor.
int g_fastPath = 0;

int DetectMmx() {
  if (!plat::HasCpuid()) return 0;
  uint32_t regs[4];
  plat::Cpuid(0, regs);
  if (regs[0] < 1) return 0;
  plat::Cpuid(1, regs);
  return static_cast<int>((regs[3] >> 23) & 1);
}

void GenerateBlock() {
  for (int k = 0; k < kN; ++k) {
    // The indices k + 1 and k + kM wrap around, so late positions read words already replaced in
    // this pass, as the recurrence requires.
    uint32_t y = (g_state[k] & kUpper) | (g_state[(k + 1) % kN] & kLower);
    uint32_t v = g_state[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    g_state[k] = v;
    v ^= v >> 11;
    v ^= (v << 7) & 0x9D2C5680u;
    v ^= (v << 15) & 0xEFC60000u;
    v ^= v >> 18;
    g_output[k] = v;
  }
  g_index = 0;
}

}  // namespace

void SeedRandomState(uint32_t seed) {
  uint32_t s = seed;
  for (int i = 0; i < kN; ++i) {
    // Each state word takes the top 16 bits of two successive linear congruential steps.
    uint32_t word = s & 0xFFFF0000u;
    s = s * 69069u + 1u;
    word |= (s & 0xFFFF0000u) >> 16;
    s = s * 69069u + 1u;
    g_state[i] = word;
  }
  g_fastPath = DetectMmx();
  g_seeded = 1;
  GenerateBlock();
}

int SeedRandom(uint32_t seed) {
  SeedRandomState(seed);
  return 0;
}

uint32_t NextRandomWord() {
  if (g_index >= kN) {
    if (!g_seeded) {
      SeedRandomState(4357);
    } else {
      GenerateBlock();
    }
  }
  return g_output[g_index++];
}

int GetRandom(int n) {
  const uint64_t r = NextRandomWord();
  if (n < 0) return 0;
  // Scales the 32-bit word to 0..n: with n = 5, a word of 0x80000000 gives 3 and 0xFFFFFFFF gives
  // 5. A word is drawn even when n < 0.
  return static_cast<int>((r * (static_cast<uint64_t>(n) + 1u)) >> 32);
}
