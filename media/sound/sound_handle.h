// The record behind a sound handle and the table of handles. A sound is plain (its whole
// PCM in memory, copied into 1 to 10 buffers played in turn so that it can overlap
// itself) or a stream sound (one one-second ring that the sound thread refills from up
// to three sources played in sequence).
//
// Records are allocated zeroed through the tracked allocator; a zero in every field is
// a record's starting state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/stream.h"
#include "media/core/utils.h"
#include "media/platform/sound_device.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/wave_format.h"

// A sound handle: type bits 0x10000000, an 11-bit check number in bits 16-26 and the
// slot in bits 0-15.
inline constexpr int kSoundHandleType = 0x10000000;
inline constexpr int kMaxSoundHandles = 32768;
inline constexpr int kMaxSoundCopies = 10;
inline constexpr int kMaxStreamSources = 3;

inline constexpr int kSoundKindPlain = 0;
inline constexpr int kSoundKindStream = 1;

// The load modes: the whole file decoded to memory, a stream keeping the compressed file
// image in memory, a stream reading the file while it plays.
inline constexpr int kSoundLoadWhole = 0;
inline constexpr int kSoundLoadStreamFromMemory = 2;
inline constexpr int kSoundLoadStreamFromFile = 3;

// A stream's write offset before its first fill.
inline constexpr int32_t kStreamPrimedOffset = -800;
// A source's loop count that resumes at its loop start for ever (in loop play).
inline constexpr uint8_t kStreamLoopForEver = 255;

// One platform buffer of a sound.
struct SoundBufferEntry {
  int32_t inUse;
  plat::SoundBuffer* buffer;
};

// One source of a stream sound.
struct StreamSoundSource {
  uint8_t loopCount;          // extra passes; kStreamLoopForEver: from the loop start for ever
  int32_t keepMode;           // kSoundLoadWhole (a WAV image in memory), ...FromMemory or ...FromFile
  void* data;                 // the memory image (keep modes 0 and 2), tracked
  size_t dataSize;
  StreamDescriptor stream;    // over the memory image, or the caller's stream
  int64_t loopStartSample;
  int64_t endSample;          // -1: to the end of the data
  // Open while the source exists. It refers to itself (the Ogg Vorbis callbacks hold its
  // address), which the record allows: records never move.
  SoundDecoderState decoder;
};

// The stream part of a record.
struct StreamSoundState {
  int32_t playType;           // of the last play: 0 wait, 1 back, 3 loop
  int32_t sharedOwner;        // -1: its own buffer; else the handle whose buffer it plays through
  int32_t shareCount;         // handles that play through this one's buffer
  int32_t currentUser;        // the handle playing through this buffer now, -1 none
  int32_t deletePending;
  uint32_t bufferBytes;       // the ring: one second, rounded up to the block align
  int32_t writeOffset;        // next ring byte to write; kStreamPrimedOffset before the first fill
  int32_t windowStart;
  StreamSoundSource sources[kMaxStreamSources];
  uint8_t closesStream[kMaxStreamSources];  // the delete closes the source's stream
  int32_t sourceCount;
  int32_t currentSource;
  int32_t passCount;
  int64_t sourcePosition;     // bytes into the current source
  int64_t totalSamples;
  int64_t playedBytes;
  uint8_t active;             // the sound thread refills it
  uint8_t ended;              // the last source is done; silence follows
  uint8_t jumpPending;        // a jump to a loop start lies in the ring ahead of the cursor
  uint8_t wrapped;            // playback went past the last source
  int64_t jumpLoopStart;      // bytes
  int32_t jumpRingPoint;
  int32_t endPoint;           // ring offset where the data end
  int32_t cursorAtEnd;        // the play cursor when the end was written
  int32_t lastCursor;
  ListNode node;              // in the stream-sound list
  // Of a ring that several streams play through: the handle whose data it holds now, -1
  // none. A stream that writes into it takes it from that one.
  int32_t ringWriter;
};

struct SoundHandleRecord {
  int32_t checkNumber;
  SoundBufferEntry buffers[kMaxSoundCopies];  // a stream sound uses the first only
  WaveFormatRecord format;
  int32_t kind;                               // kSoundKindPlain or kSoundKindStream
  StreamSoundState stream;
  // Plain sounds: the PCM, shared by the handles duplicated from it, with its count.
  uint32_t pcmBytes;
  void* pcm;
  int32_t* pcmReferences;
  int32_t copyCount;                          // 1..10
  int32_t lastCopy;                           // the copy played last
  int32_t volume;                             // 1/100 dB, 0 full
  int32_t pan;                                // 1/100 dB, 0 centre
  int32_t frequency;                          // frames per second
};

struct SoundHandleTable {
  SoundHandleRecord* slots[kMaxSoundHandles];
  int32_t usedCount;
  int32_t highWater;      // one past the highest used slot; kMaxSoundHandles: search from 0
  int32_t checkCounter;   // 0..2047, then 0 again
};

extern SoundHandleTable g_soundHandles;

// The handle of a slot with a check number.
inline int MakeSoundHandle(int checkNumber, int slot) { return ((checkNumber | 0x1000) << 16) | slot; }

// The record of a live handle; null for a negative handle, one of another type, a slot
// out of range or empty, or a check number that differs.
SoundHandleRecord* LookupSoundHandle(int handle);
