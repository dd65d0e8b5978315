// The sound handle table's storage and the lookup of a handle's record.
#include "media/sound/sound_handle.h"

SoundHandleTable g_soundHandles;

SoundHandleRecord* LookupSoundHandle(int handle) {
  if (handle < 0 || (handle & 0x78000000) != kSoundHandleType) return nullptr;
  const int slot = handle & 0xFFFF;
  if (slot >= kMaxSoundHandles) return nullptr;
  SoundHandleRecord* record = g_soundHandles.slots[slot];
  if (record == nullptr || record->checkNumber != ((handle >> 16) & 0x7FF)) return nullptr;
  return record;
}
