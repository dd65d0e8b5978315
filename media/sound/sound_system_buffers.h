// The platform buffers of the sound handles: one wrapper per buffer call over a
// SoundBufferEntry, the making of a handle's buffers, and silence written into a
// locked ring.
#pragma once

#include <cstdint>

#include "media/platform/sound_device.h"
#include "media/sound/sound_handle.h"
#include "media/sound/wave_format.h"

// Buffer description flags of a plain sound's copies, of the fallback without frequency
// control, and of a stream's ring.
inline constexpr uint32_t kSoundCopyFlags = 0x80E2;
inline constexpr uint32_t kSoundCopyFallbackFlags = 0xC2;
inline constexpr uint32_t kSoundStreamFlags = 0x180E2;

// One lock of a buffer: the two regions as handed out (for the unlock), and the next
// byte to write with the bytes left in each, which the writers advance.
struct LockedSoundRegions {
  void* region[2];
  uint32_t regionBytes[2];
  uint8_t* write[2];
  uint32_t left[2];
};

// Each returns -1 when the entry holds no buffer (or there is no device), else 0 or the
// device's result.
int CreateSoundBufferEntry(SoundBufferEntry* entry, const plat::SoundBufferDescription& description);
int DuplicateSoundBufferEntry(SoundBufferEntry* target, SoundBufferEntry* source);
int ReleaseSoundBuffer(SoundBufferEntry* entry);
int PlaySoundBuffer(SoundBufferEntry* entry, int loop);
int StopSoundBuffer(SoundBufferEntry* entry);
int GetSoundBufferStatus(SoundBufferEntry* entry, uint32_t* status);
int GetSoundBufferCursor(SoundBufferEntry* entry, uint32_t* play, uint32_t* write);
int LockSoundBuffer(SoundBufferEntry* entry, uint32_t offset, uint32_t size, LockedSoundRegions* regions);
int UnlockSoundBuffer(SoundBufferEntry* entry, const LockedSoundRegions* regions);
int SetSoundBufferFrequency(SoundBufferEntry* entry, uint32_t frequency);
int SetSoundBufferPan(SoundBufferEntry* entry, int32_t pan);
int SetSoundBufferVolume(SoundBufferEntry* entry, int32_t volume);
int SetSoundBufferPosition(SoundBufferEntry* entry, uint32_t offset);

// The platform form of a sound's format.
plat::SoundPcmFormat ToPlatformFormat(const WaveFormatRecord& format);

// Makes the buffers of a handle: kind 1 one ring of a second (failing is fatal) and the
// handle joins the stream-sound list; kind 0 `copies` copies, the first made (unless
// sharing) and the others duplicated from it, or all duplicated from the share handle's
// first. 0, or -1 when not even one buffer could be made.
int CreateSoundHandleBuffers(int shareHandle, const WaveFormatRecord* format, uint32_t pcmBytes, int kind,
                             int copies, int handle);

// Writes n bytes of silence into the regions, the first then the second, advancing
// them: byte 127 for 8-bit sounds, 0 otherwise; stops when both are full.
void WriteSilenceToLockedBuffer(const SoundHandleRecord* record, LockedSoundRegions* regions, uint32_t n);
