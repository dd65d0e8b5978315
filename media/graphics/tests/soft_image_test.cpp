/*
 * Keeps software images in a handle table, and these tests drive it through add, look-up, delete
 * and delete-all. AddSoftImage takes over the pixel block of a base image and returns a handle
 * that carries a type in bits 27 to 30, a check number in bits 16 to 26 and the slot in the low 16
 * bits. Every delete tests all three parts, so a stale or forged handle is refused. The high-water
 * mark follows the highest slot in use. The fixture checks that tracked memory returns to its
 * starting count.
 */
#include "media/graphics/soft_image.h"

#include <gtest/gtest.h>

#include "media/core/memory.h"

namespace {

class SoftImageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DeleteAllSoftImages();
    EXPECT_EQ(GetTrackedLiveCount(), live_);
  }
  // Makes a 2 x 2 image with its first byte set to `fill`, so that a later look-up can tell which
  // image a slot holds.
  int Add(uint8_t fill = 0) {
    BaseImage image{};
    EXPECT_EQ(CreateBaseImage32(2, 2, &image), 0);
    image.Pixels[0] = fill;
    return AddSoftImage(&image);
  }
  // This is taken when the fixture is built, before any image is made, so TearDown and
  // DeleteAllFreesEverything compare against the count from before the test.
  int live_ = GetTrackedLiveCount();
};

TEST_F(SoftImageTest, HandlesCarryTypeCheckAndSlot) {
  BaseImage image{};
  ASSERT_EQ(CreateBaseImage32(2, 2, &image), 0);
  uint8_t* pixels = image.Pixels;
  const int h = AddSoftImage(&image);
  ASSERT_GE(h, 0);
  EXPECT_EQ(h & 0x78000000, kSoftImageHandleType);
  EXPECT_EQ(image.Pixels, nullptr);  // the record owns the block now
  SoftImageRecord* record = LookupSoftImage(h);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Image.Pixels, pixels);
  EXPECT_EQ((h >> 16) & 0x7FF, int(record->Check));
  // The first add set Pixels to null, so this call has no block to take.
  EXPECT_EQ(AddSoftImage(&image), -1);  // nothing to hold
}

TEST_F(SoftImageTest, BadHandlesAreRefused) {
  const int h = Add();
  const int slot = h & 0xFFFF;
  // In order: a negative handle, the type cleared, a different type, slot 8192, the unused slot
  // after this one, and the right slot with a changed check number.
  const int bad[] = {-1, h & ~0x78000000, (h & ~0x78000000) | 0x08000000, (h & ~0xFFFF) | 8192,
                     (h & ~0xFFFF) | (slot + 1), h ^ 0x10000};
  for (int b : bad) EXPECT_EQ(DeleteSoftImage(b), -1) << std::hex << b;
  EXPECT_EQ(GetSoftImageCount(), 1);
  EXPECT_EQ(DeleteSoftImage(h), 0);
  EXPECT_EQ(DeleteSoftImage(h), -1);
  EXPECT_EQ(GetSoftImageCount(), 0);
}

TEST_F(SoftImageTest, StaleHandleLeavesTheReusedSlotAlone) {
  const int first = Add(1);
  ASSERT_EQ(DeleteSoftImage(first), 0);
  const int second = Add(2);
  ASSERT_EQ(second & 0xFFFF, first & 0xFFFF);  // the slot is reused with a new check number
  ASSERT_NE(second, first);
  EXPECT_EQ(DeleteSoftImage(first), -1);
  SoftImageRecord* record = LookupSoftImage(second);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Image.Pixels[0], 2);
}

TEST_F(SoftImageTest, HighWaterFollowsTheHighestSlotInUse) {
  int handles[8];
  for (int& h : handles) h = Add();
  EXPECT_EQ(GetSoftImageHighWater(), 8);
  for (int i = 1; i < 8; ++i) {
    if (i != 5) {
      ASSERT_EQ(DeleteSoftImage(handles[i]), 0);
    }
  }
  // Slots 0 and 5 remain: deleting 7 already brought the level down to 6.
  EXPECT_EQ(GetSoftImageHighWater(), 6);
  ASSERT_EQ(DeleteSoftImage(handles[5]), 0);
  // Only slot 0 is left, so the mark is one past it.
  EXPECT_EQ(GetSoftImageHighWater(), 1);
  ASSERT_EQ(DeleteSoftImage(handles[0]), 0);
  EXPECT_EQ(GetSoftImageHighWater(), 0);
  // A new image takes the first free slot.
  EXPECT_EQ(Add() & 0xFFFF, 0);
}

TEST_F(SoftImageTest, DeleteAllFreesEverything) {
  EXPECT_EQ(DeleteAllSoftImages(), 0);  // an empty table
  for (int i = 0; i < 5; ++i) Add();
  EXPECT_EQ(DeleteAllSoftImages(), 0);
  EXPECT_EQ(GetSoftImageCount(), 0);
  EXPECT_EQ(GetSoftImageHighWater(), 0);
  EXPECT_EQ(GetTrackedLiveCount(), live_);
}

}  // namespace
