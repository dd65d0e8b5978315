/*
 * Tests the memory stream over a fixed ten-byte buffer: element reads that zero-pad a last partial
 * element, seeks that clamp into the buffer and clear the end flag, and the same record driven
 * through the stream function table. Each test creates a record with CreateMemoryStream, works on
 * it and closes it. The last test also checks that the tracked live count rises by one while the
 * record is open and falls back when it is closed.
 */
#include "media/core/stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/core/memory.h"

namespace {

// Each byte equals its own offset, so a byte that was read shows where in the buffer it came from.
const unsigned char kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(MemoryStreamTest, ReadsWholeElementsAndPadsTheLastPartialOne) {
  // Each case seeks to start and reads count elements of elementSize bytes; for example, start 9
  // with five one-byte elements reads one byte and stops at 10 without setting the end flag.
  struct Case {
    uint32_t start;
    size_t elementSize;
    size_t count;
    size_t result;
    uint32_t position;
    int endFlag;
    std::vector<unsigned char> bytes;  // what the destination holds
  } cases[] = {
      {0, 4, 4, 2, 8, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {8, 4, 1, 1, 10, 0, {8, 9, 0, 0}},  // two bytes left: one element, zero-padded
      {10, 4, 1, 0, 10, 1, {}},
      {3, 1, 0, 0, 3, 0, {}},
      {9, 1, 5, 1, 10, 0, {9}},
  };
  for (const Case& c : cases) {
    MemoryStreamRecord* s = CreateMemoryStream(kTen, sizeof kTen);
    ASSERT_NE(s, nullptr);
    MemStreamSeek(s, static_cast<int32_t>(c.start), 0);
    // The 0xEE fill exposes any byte written past the expected ones.
    std::vector<unsigned char> out(16, 0xEE);
    EXPECT_EQ(MemStreamRead(out.data(), c.elementSize, c.count, s), c.result) << c.start;
    EXPECT_EQ(MemStreamTell(s), static_cast<int32_t>(c.position));
    EXPECT_EQ(MemStreamEof(s), c.endFlag);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + c.bytes.size()), c.bytes);
    EXPECT_EQ(out[c.bytes.size()], 0xEE);  // nothing written past the elements read
    CloseMemoryStream(s);
  }
}

TEST(MemoryStreamTest, SeeksClampAndClearTheEndFlag) {
  MemoryStreamRecord* s = CreateMemoryStream(kTen, sizeof kTen);
  unsigned char b[4];
  EXPECT_EQ(MemStreamSeek(s, 0, 2), 0);
  EXPECT_EQ(MemStreamRead(b, 1, 1, s), 0u);
  EXPECT_EQ(MemStreamEof(s), 1);
  // Origins 0, 1 and 2 count from the start, the current position and the end, and results clamp
  // into 0 to 10: -5 from the start gives 0, and 5 past the end gives 10.
  EXPECT_EQ(MemStreamSeek(s, -5, 0), 0);
  EXPECT_EQ(MemStreamTell(s), 0);
  EXPECT_EQ(MemStreamEof(s), 0);
  EXPECT_EQ(MemStreamSeek(s, 5, 2), 0);
  EXPECT_EQ(MemStreamTell(s), 10);
  EXPECT_EQ(MemStreamSeek(s, -3, 1), 0);
  EXPECT_EQ(MemStreamTell(s), 7);
  // INT32_MIN from the current position clamps to 0.
  EXPECT_EQ(MemStreamSeek(s, INT32_MIN, 1), 0);
  EXPECT_EQ(MemStreamTell(s), 0);
  EXPECT_EQ(MemStreamSeek(s, 1, 7), -1);  // an unknown origin moves nothing
  EXPECT_EQ(MemStreamTell(s), 0);
  EXPECT_EQ(MemStreamIsIdle(s), 1);
  CloseMemoryStream(s);
}

TEST(MemoryStreamTest, TheMemoryInstanceReadsARecordAndClosesIt) {
  const int live = GetTrackedLiveCount();
  MemoryStreamRecord* record = CreateMemoryStream(kTen, sizeof kTen);
  // The record's pointer travels as the descriptor's integer data, which each table function
  // takes.
  StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
  unsigned char b[3];
  EXPECT_EQ(stream.functions.seek(stream.data, 4, 0), 0);
  EXPECT_EQ(stream.functions.read(b, 1, 3, stream.data), 3u);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(stream.functions.tell(stream.data), 7);
  EXPECT_EQ(stream.functions.eof(stream.data), 0);
  EXPECT_EQ(stream.functions.isIdle(stream.data), 1);
  EXPECT_EQ(GetTrackedLiveCount(), live + 1);
  EXPECT_EQ(stream.functions.close(stream.data), 0);
  EXPECT_EQ(GetTrackedLiveCount(), live);
  // The table's read entry stays the same after InitStreamInterfaces runs.
  InitStreamInterfaces();
  EXPECT_EQ(GetMemoryStreamFunctions()->read, stream.functions.read);
}

}  // namespace
