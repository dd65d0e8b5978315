// Stream sounds: long sounds played through a ring of one second that the sound thread
// refills ahead of the play cursor, from up to three sources played in sequence, each
// with its own decoder, a loop count, and a loop start on the first.
//
// The ring, as the refill sees it (avg = average bytes a second, ba = block align):
// - primed: the write offset is kStreamPrimedOffset and the first fill writes 0.75 s
//   from byte 0 before the ring plays;
// - playing: the window runs from 0.75 s (rounded up to ba) before the write offset to
//   the write offset; a pass whose play cursor lies outside it is an underrun and writes
//   nothing; otherwise it tops the ring up to 0.375 s ahead of the cursor, or writes
//   1/8 s when it is that far ahead already;
// - ended: after the last source (in play other than looping) 1/8 s of silence follows
//   the data, and the ring stops once the cursor has crossed the data's end.
// Everything rests on the device's play cursor, which moves only as the sound renders.
//
// Streams of one format may share a ring: one of them plays through it at a time (its
// current user). All stream state is read and written under the sound lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/stream.h"
#include "media/sound/sound_api.h"
#include "media/sound/sound_handle.h"
#include "media/sound/sound_system_buffers.h"

// Adds a source read through `stream` to the handle: keep mode 0 decodes it whole into a
// WAV image, 2 keeps the file image in memory, 3 reads the caller's stream while it plays
// (the source then owns it, and *callerStreamTaken is 1). The first source makes the
// handle a stream, with its own ring or, when `shareHandle` names a stream of the same
// format with a ring of its own, through that one's. 0, or -1 with a log line.
int AddStreamSound(const StreamDescriptor* stream, int loopCount, int handle, int keepMode, int* callerStreamTaken,
                   int shareHandle);
int AddFileStreamSource(const char* fileName, int loopCount, int handle, int keepMode, int shareHandle);
// Keep mode 3 is taken as 2: the caller's block is not kept.
int AddMemoryStreamSource(const void* data, size_t size, int loopCount, int handle, int keepMode, int shareHandle);
// Turns a plain handle into a stream over a WAV image of its PCM, under the same handle
// number; a stream handle answers 0 at once. 0 or -1.
int CreateStreamSoundHandle(int handle);
// Closes the sources of a stream, frees their data and releases its ring; the record
// itself stays.
void ReleaseStreamSources(SoundHandleRecord* record);

// Primes a stream that is idle: the ring from byte 0, the first fill at once.
int PrepareStreamSound(int handle);
// Moves the played bytes on by the cursor's progress (cursor -1: read it from the ring).
void UpdateStreamPlayedBytes(int handle, int32_t cursor);
// Stops the ring if this handle plays through it; the played bytes are brought up to
// date first, and a sharer leaves the ring without a user. 0, or -1 for a bad handle.
int HaltStreamPlayback(int handle);
int64_t GetStreamPlayedMs(int handle);
// The entry the handle plays through, claimed for it: -1 when another handle uses it
// and `force` is 0, else that handle is halted first. A plain handle gets its first entry.
int ClaimStreamSoundBuffer(int handle, SoundHandleRecord* record, SoundBufferEntry** entry, int force);
// 1 when the ring the handle plays through plays for it.
int IsHandleBufferPlaying(int handle);
// Steps 1 to 4 of a play: claim, restart when asked, prime, apply the handle's volume,
// pan and frequency, play the ring looping.
int StartStreamPlayback(int handle, int playType, int topPosition);
// StartStreamPlayback, then for play type 0 the wait until the sound has ended.
int PlayStreamSound(int handle, int playType, int topPosition);

// One refill's lock of the ring, as the refill and the source steps see it.
struct StreamFill {
  SoundHandleRecord* record;  // the stream being filled
  LockedSoundRegions regions;
  uint32_t base;              // ring offset of the first byte locked
  uint32_t size;              // bytes locked
  uint32_t ring;
  int32_t cursor;             // the play cursor of this pass
  uint32_t Written() const {
    return regions.regionBytes[0] - regions.left[0] + regions.regionBytes[1] - regions.left[1];
  }
  uint32_t RingPoint() const { return (base + Written()) % ring; }
};

// Fills the first, then the second locked region from the decoder; the bytes given.
uint32_t DecodeIntoLockedBuffer(LockedSoundRegions* regions, SoundDecoderState* decoder, uint32_t n);
// At the end of the current source's data: 1 when reading goes on from new data (a
// restart, the loop start, the next source), 0 when nothing changes this pass, -1 when the
// stream has ended (its silence written).
int AdvanceStreamSource(StreamFill* fill);
