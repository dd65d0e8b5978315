// Soft images: decoded pictures (BaseImage) kept in processor memory behind media
// handles of type 0x58000000. The library end deletes every soft image that is left.
#pragma once

#include <cstdint>

#include "media/graphics/base_image.h"

constexpr int kMaxSoftImages = 8192;
constexpr int32_t kSoftImageHandleType = 0x58000000;

struct SoftImageRecord {
  BaseImage Image;
  uint32_t Check;  // the 11-bit check number of the handle that names the record
};

// Takes over a decoded image (its pixel block passes to the record and the caller's
// record is cleared) and answers its handle: the first free slot, the check number from
// the table's counter. -1 when the image has no pixels or the table is full.
int AddSoftImage(BaseImage* image);
// The record named by a handle, or null for a bad handle.
SoftImageRecord* LookupSoftImage(int handle);
// 0, or -1 for a bad handle.
int DeleteSoftImage(int handle);
// Deletes every soft image, in rising slot order; 0.
int DeleteAllSoftImages();

// Table state: live soft images, and one past the highest slot in use.
int GetSoftImageCount();
int GetSoftImageHighWater();
