/*
 * Keeps decoded images in a fixed table of up to kMaxSoftImages records and names each one with a
 * handle that packs the type bits, an 11-bit check number and the slot index. AddSoftImage moves
 * an image into the first free slot and clears the caller's copy. LookupSoftImage checks the type,
 * the slot range and the check number. DeleteSoftImage frees the image and its record and lowers
 * the high-water mark, and DeleteAllSoftImages walks the slots below that mark.
 */
#include "media/graphics/soft_image.h"

#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"

namespace {

SoftImageRecord* g_softImages[kMaxSoftImages];
int g_softImageCount = 0;
int g_softImageHighWater = 0;
uint32_t g_softImageCheckCounter = 0;  // 0 to 2047, then back to 0

// Slot 5 with check 3 gives 0x58000000 | 0x30000 | 5 = 0x58030005. The check sits in bits 16 to
// 26, below the type bits that LookupSoftImage masks with 0x78000000.
int MakeHandle(int slot, uint32_t check) {
  return kSoftImageHandleType | static_cast<int>((check & 0x7FF) << 16) | slot;
}

}  // namespace

int AddSoftImage(BaseImage* image) {
  if (image == nullptr || image->Pixels == nullptr) return -1;
  if (g_softImageCount >= kMaxSoftImages) {
    return WriteLog("ソフトイメージの数が許容量を越えました\n");
  }
  int slot = 0;
  while (g_softImages[slot] != nullptr) ++slot;
  auto* record = static_cast<SoftImageRecord*>(QZ_ALLOC_ZEROED(sizeof(SoftImageRecord)));
  if (record == nullptr) {
    return WriteLog("ソフトイメージ用のメモリ確保に失敗しました\n");
  }
  record->Image = *image;
  std::memset(image, 0, sizeof(*image));
  record->Check = g_softImageCheckCounter;
  // A reused slot gets a new check, so an old handle to that slot fails lookup until the counter
  // wraps after 2048 adds.
  g_softImageCheckCounter = (g_softImageCheckCounter + 1) & 0x7FF;
  g_softImages[slot] = record;
  ++g_softImageCount;
  if (slot >= g_softImageHighWater) g_softImageHighWater = slot + 1;
  return MakeHandle(slot, record->Check);
}

SoftImageRecord* LookupSoftImage(int handle) {
  if (handle < 0 || (handle & 0x78000000) != kSoftImageHandleType) return nullptr;
  const int slot = handle & 0xFFFF;
  if (slot >= kMaxSoftImages) return nullptr;
  SoftImageRecord* record = g_softImages[slot];
  if (record == nullptr || ((static_cast<uint32_t>(handle) >> 16) & 0x7FF) != record->Check) return nullptr;
  return record;
}

int DeleteSoftImage(int handle) {
  SoftImageRecord* record = LookupSoftImage(handle);
  if (record == nullptr) return -1;
  const int slot = handle & 0xFFFF;
  ReleaseBaseImage(&record->Image);
  --g_softImageCount;
  g_softImages[slot] = nullptr;
  if (slot + 1 == g_softImageHighWater) {
    int top = slot;
    while (top > 0 && g_softImages[top - 1] == nullptr) --top;
    g_softImageHighWater = g_softImageCount == 0 ? 0 : top;
  }
  QZ_FREE(record);
  return 0;
}

int DeleteAllSoftImages() {
  for (int slot = 0; slot < g_softImageHighWater; ++slot) {
    if (g_softImages[slot] != nullptr) DeleteSoftImage(MakeHandle(slot, g_softImages[slot]->Check));
  }
  return 0;
}

int GetSoftImageCount() { return g_softImageCount; }
int GetSoftImageHighWater() { return g_softImageHighWater; }
