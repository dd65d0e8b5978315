// The buffer wrappers of the sound handles, the making of a handle's buffers, and
// silence for a locked ring.
#include "media/sound/sound_system_buffers.h"

#include <algorithm>
#include <cstring>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/sound/sound_system_state.h"

namespace {

// Every wrapper below checks this first, so an entry whose buffer was released (null) gets -1 and
// never reaches the device.
bool Holds(const SoundBufferEntry* entry) { return entry != nullptr && entry->buffer != nullptr; }

}  // namespace

// Copies the six fields one by one with nothing checked or derived, so a record with blockAlign 0
// reaches the device as it is.
plat::SoundPcmFormat ToPlatformFormat(const WaveFormatRecord& f) {
  plat::SoundPcmFormat p;
  p.formatTag = f.formatTag;
  p.channels = f.channels;
  p.samplesPerSec = f.samplesPerSec;
  p.avgBytesPerSec = f.avgBytesPerSec;
  p.blockAlign = f.blockAlign;
  p.bitsPerSample = f.bitsPerSample;
  return p;
}

// On failure the entry keeps its old buffer and inUse, and the device's result comes back as it
// is, so a caller must treat any nonzero value as failure, not only -1.
int CreateSoundBufferEntry(SoundBufferEntry* entry, const plat::SoundBufferDescription& description) {
  if (entry == nullptr || g_sound.device == nullptr) return -1;
  plat::SoundBuffer* buffer = nullptr;
  const plat::SoundResult r = plat::SoundCreateBuffer(g_sound.device, description, &buffer);
  if (!plat::SoundSucceeded(r)) return r;
  entry->buffer = buffer;
  entry->inUse = 1;
  return 0;
}

int DuplicateSoundBufferEntry(SoundBufferEntry* target, SoundBufferEntry* source) {
  if (target == nullptr || !Holds(source) || g_sound.device == nullptr) return -1;
  plat::SoundBuffer* buffer = nullptr;
  const plat::SoundResult r = plat::SoundDuplicateBuffer(g_sound.device, source->buffer, &buffer);
  if (!plat::SoundSucceeded(r)) return r;
  target->buffer = buffer;
  target->inUse = 1;
  return 0;
}

// Clearing buffer and inUse makes a second release of the same entry return -1 instead of
// releasing the device buffer twice.
int ReleaseSoundBuffer(SoundBufferEntry* entry) {
  if (!Holds(entry)) return -1;
  plat::SoundBufferRelease(entry->buffer);
  entry->buffer = nullptr;
  entry->inUse = 0;
  return 0;
}

int PlaySoundBuffer(SoundBufferEntry* entry, int loop) {
  if (!Holds(entry)) return -1;
  return plat::SoundBufferPlay(entry->buffer, loop ? plat::DSBPLAY_LOOPING : 0);
}

int StopSoundBuffer(SoundBufferEntry* entry) {
  if (!Holds(entry)) return -1;
  return plat::SoundBufferStop(entry->buffer);
}

int GetSoundBufferStatus(SoundBufferEntry* entry, uint32_t* status) {
  if (!Holds(entry) || status == nullptr) return -1;
  return plat::SoundBufferGetStatus(entry->buffer, *status);
}

int GetSoundBufferCursor(SoundBufferEntry* entry, uint32_t* play, uint32_t* write) {
  if (!Holds(entry)) return -1;
  return plat::SoundBufferGetCurrentPosition(entry->buffer, play, write);
}

int LockSoundBuffer(SoundBufferEntry* entry, uint32_t offset, uint32_t size, LockedSoundRegions* regions) {
  if (!Holds(entry) || regions == nullptr) return -1;
  *regions = LockedSoundRegions{};
  const plat::SoundResult r = plat::SoundBufferLock(entry->buffer, offset, size, &regions->region[0],
                                                    &regions->regionBytes[0], &regions->region[1],
                                                    &regions->regionBytes[1], 0);
  if (!plat::SoundSucceeded(r)) return r;
  // On success each write pointer starts at its region's start with its whole size left; the
  // second region may be empty.
  for (int i = 0; i < 2; ++i) {
    regions->write[i] = static_cast<uint8_t*>(regions->region[i]);
    regions->left[i] = regions->regionBytes[i];
  }
  return 0;
}

int UnlockSoundBuffer(SoundBufferEntry* entry, const LockedSoundRegions* regions) {
  if (!Holds(entry) || regions == nullptr) return -1;
  // The regions as locked go back, not the advanced write pointers, so the whole span is unlocked
  // however much the writers filled.
  return plat::SoundBufferUnlock(entry->buffer, regions->region[0], regions->regionBytes[0], regions->region[1],
                                 regions->regionBytes[1]);
}

int SetSoundBufferFrequency(SoundBufferEntry* entry, uint32_t frequency) {
  if (!Holds(entry)) return -1;
  return plat::SoundBufferSetFrequency(entry->buffer, frequency);
}

int SetSoundBufferPan(SoundBufferEntry* entry, int32_t pan) {
  if (!Holds(entry)) return -1;
  return plat::SoundBufferSetPan(entry->buffer, pan);
}

int SetSoundBufferVolume(SoundBufferEntry* entry, int32_t volume) {
  if (!Holds(entry)) return -1;
  return plat::SoundBufferSetVolume(entry->buffer, volume);
}

int SetSoundBufferPosition(SoundBufferEntry* entry, uint32_t offset) {
  if (!Holds(entry)) return -1;
  return plat::SoundBufferSetCurrentPosition(entry->buffer, offset);
}

int CreateSoundHandleBuffers(int shareHandle, const WaveFormatRecord* format, uint32_t pcmBytes, int kind,
                             int copies, int handle) {
  SoundHandleRecord* record = LookupSoundHandle(handle);
  if (record == nullptr) return -1;
  SoundHandleRecord* share = nullptr;
  if (shareHandle != -1) {
    share = LookupSoundHandle(shareHandle);
    // Sharing is only for plain sounds and needs the share's first buffer; its format and byte
    // count then replace the arguments.
    if (share == nullptr || kind != kSoundKindPlain || !Holds(&share->buffers[0])) return -1;
    format = &share->format;
    pcmBytes = share->pcmBytes;
  }
  if (format == nullptr) return -1;

  plat::SoundBufferDescription description;
  description.format = ToPlatformFormat(*format);

  if (kind == kSoundKindStream) {
    const uint32_t align = std::max<uint32_t>(format->blockAlign, 1);
    // One second of sound rounded up to whole blocks: avgBytesPerSec 22050 with blockAlign 4 gives
    // (22050 + 3) / 4 * 4 = 22052 bytes.
    const uint64_t ring = (uint64_t{format->avgBytesPerSec} + align - 1) / align * align;
    description.flags = kSoundStreamFlags;
    description.bufferBytes = static_cast<uint32_t>(std::min<uint64_t>(ring, plat::DSBSIZE_MAX + uint64_t{1}));
    if (CreateSoundBufferEntry(&record->buffers[0], description) != 0) {
      // This ends the program instead of returning, so a stream handle never goes on without its
      // ring.
      TerminateAndExit("ストリーム風サウンドバッファの作成に失敗しました");
    }
    record->stream.bufferBytes = description.bufferBytes;
    record->copyCount = 1;
    // Joining this list is what makes the sound thread's passes refill the ring; the key is the
    // handle and the data the record.
    ListInsertAfter(&g_sound.streamHead, &record->stream.node, handle, reinterpret_cast<intptr_t>(record));
    return 0;
  }

  // A count of 0 or less becomes 1, and one above kMaxSoundCopies becomes that limit.
  copies = std::clamp(copies, 1, kMaxSoundCopies);
  description.bufferBytes = pcmBytes;
  int made = 0;
  if (share == nullptr) {
    description.flags = kSoundCopyFlags;
    if (CreateSoundBufferEntry(&record->buffers[0], description) != 0) {
      // Tried again once with the fallback flags before the handle is given up.
      description.flags = kSoundCopyFallbackFlags;
      if (CreateSoundBufferEntry(&record->buffers[0], description) != 0) {
        WriteLog("DirectSoundBuffer の作成に失敗しました\n");
        return -1;
      }
    }
    made = 1;
  }
  SoundBufferEntry* first = share != nullptr ? &share->buffers[0] : &record->buffers[0];
  // A copy that cannot be made ends the set: the sound plays with the copies made so far.
  while (made < copies && DuplicateSoundBufferEntry(&record->buffers[made], first) == 0) ++made;
  // Reachable only when sharing, where slot 0 is itself a duplicate that failed.
  if (made == 0) {
    WriteLog("DirectSoundBuffer の作成に失敗しました\n");
    return -1;
  }
  record->copyCount = made;
  return 0;
}

void WriteSilenceToLockedBuffer(const SoundHandleRecord* record, LockedSoundRegions* regions, uint32_t n) {
  // 8-bit PCM is unsigned, so its silence sits near the midpoint; wider samples are signed and
  // silent at 0.
  const uint8_t silence = record->format.bitsPerSample == 8 ? 127 : 0;
  // Left {100, 50} with n 120 writes 100 bytes into the first region and 20 into the second,
  // leaving {0, 30}; bytes beyond both regions are dropped.
  for (int i = 0; i < 2 && n > 0; ++i) {
    const uint32_t k = std::min(n, regions->left[i]);
    if (k == 0) continue;
    std::memset(regions->write[i], silence, k);
    regions->write[i] += k;
    regions->left[i] -= k;
    n -= k;
  }
}
