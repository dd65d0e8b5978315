// The sound device layer, in the shape the library's sound code expects of the
// platform's sound buffers: one device object with its capabilities, a primary buffer
// that carries the output format, and secondary buffers of 8- or 16-bit PCM in one or
// two channels that play, loop, stop, lock over two regions, and take a volume, a pan
// and a frequency where their control flags allow it.
//
// Every backend mixes through the same mixer with exact cursors: a playing buffer keeps
// a source frame index and a fractional accumulator; each output frame adds the
// buffer's frequency to the accumulator, and while the accumulator reaches the output
// rate the index moves on by one and the rate is taken off. The play cursor is
// index × block align; it moves only when the mixer renders, and only while the buffer
// plays. A looping buffer wraps; a one-shot buffer stops at its end with its cursor at
// 0. The mix is signed 16-bit stereo at the primary buffer's rate.
//
// Backends (SelectSoundBackend picks one before the device is initialised):
// - Sdl: SDL2 audio, opened with the output format and no allowed changes, so SDL
//   converts for the hardware. When SDL cannot start or open a device, the device runs
//   on the null backend instead and SoundFallbackReason tells why.
// - Null: a real-time thread renders one period per period of the monotonic clock and
//   drops it; cursors move as if a sound card played.
// - Manual: nothing renders by itself; RenderManualSoundDevice renders on demand, so a
//   test reads exact samples and exact cursors.
//
// Locking: one mutex per device guards the mixer state. A lock hands out pointers into
// the buffer's block without taking it; the unlock takes it. Callers that have a lock
// of their own take theirs first, then call in here; the SDL callback takes only the
// mixer's mutex.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Results: 0 success, negative for failures.
using SoundResult = int32_t;
constexpr SoundResult DS_OK = 0;
constexpr SoundResult DSERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr SoundResult DSERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr SoundResult DSERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);
constexpr SoundResult DSERR_CONTROLUNAVAIL = static_cast<int32_t>(0x8878001Eu);
constexpr SoundResult DSERR_INVALIDCALL = static_cast<int32_t>(0x88780032u);
constexpr SoundResult DSERR_BADFORMAT = static_cast<int32_t>(0x88780064u);
constexpr SoundResult DSERR_NODRIVER = static_cast<int32_t>(0x88780078u);

inline bool SoundSucceeded(SoundResult r) { return r >= 0; }

// Buffer description flags.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_STATIC = 0x2;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

// Device capability flags.
constexpr uint32_t DSCAPS_PRIMARYMONO = 0x1;
constexpr uint32_t DSCAPS_PRIMARYSTEREO = 0x2;
constexpr uint32_t DSCAPS_PRIMARY8BIT = 0x4;
constexpr uint32_t DSCAPS_PRIMARY16BIT = 0x8;
constexpr uint32_t DSCAPS_CONTINUOUSRATE = 0x10;
constexpr uint32_t DSCAPS_SECONDARYMONO = 0x100;
constexpr uint32_t DSCAPS_SECONDARYSTEREO = 0x200;
constexpr uint32_t DSCAPS_SECONDARY8BIT = 0x400;
constexpr uint32_t DSCAPS_SECONDARY16BIT = 0x800;

// Buffer status bits, play flags and lock flags.
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// Ranges of the buffer controls and sizes.
constexpr int32_t DSBVOLUME_MIN = -10000;  // 1/100 dB; the minimum is silence
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;  // the rate of the buffer's format
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;
constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr uint16_t kSoundFormatPcm = 1;

struct SoundPcmFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

struct SoundBufferDescription {
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;  // 0 for the primary buffer
  SoundPcmFormat format;     // ignored for the primary buffer
};

struct SoundDeviceCaps {
  uint32_t flags = 0;
  uint32_t minSecondarySampleRate = 0;
  uint32_t maxSecondarySampleRate = 0;
  uint32_t totalHwMemBytes = 0;
  uint32_t freeHwMemBytes = 0;
};

struct SoundDevice;
struct SoundBuffer;

// --- the backend choice ---
// The backend that the next SoundInitialize opens: Sdl unless chosen otherwise. The
// library sets it from its own choice as its sound starts (SelectSoundDevice and
// RenderManualSound in media/sound/sound_device_choice.h, which the library's and the
// game's tests use); the layer's own tests set it here.
enum class SoundDeviceKind { Sdl, Null, Manual };
void SelectSoundBackend(SoundDeviceKind kind);
SoundDeviceKind SelectedSoundBackend();

// --- the device ---
// The device object, not yet open.
SoundResult SoundCreate(SoundDevice** device);
// Opens the chosen backend; the SDL backend falls back to the null one.
SoundResult SoundInitialize(SoundDevice* device);
// The backend running (after SoundInitialize), and SDL's reason when it fell back to
// the null backend ("" when it did not).
SoundDeviceKind SoundRunningKind(SoundDevice* device);
const char* SoundFallbackReason(SoundDevice* device);
// Stops the output and frees the device and every buffer still made on it.
void SoundRelease(SoundDevice* device);
SoundResult SoundGetCaps(SoundDevice* device, SoundDeviceCaps& caps);
// Calls back once per output device of the backend: its description and its module
// (for SDL: the device's name and the audio driver's name, both UTF-8); a callback
// answering false ends the listing.
using SoundEnumerateCallback = bool (*)(const char* description, const char* module, void* context);
void SoundEnumerate(SoundDevice* device, SoundEnumerateCallback callback, void* context);

// --- buffers ---
// A description with DSBCAPS_PRIMARYBUFFER gives the device's one primary buffer.
SoundResult SoundCreateBuffer(SoundDevice* device, const SoundBufferDescription& description,
                              SoundBuffer** buffer);
// A buffer over the same bytes with its own cursor, state, volume, pan and frequency
// (taken from the source as it is now); it starts stopped at 0.
SoundResult SoundDuplicateBuffer(SoundDevice* device, SoundBuffer* source, SoundBuffer** buffer);
// Frees the buffer; the bytes live on while a duplicate uses them.
void SoundBufferRelease(SoundBuffer* buffer);
SoundResult SoundBufferPlay(SoundBuffer* buffer, uint32_t flags);
// Stops; the cursor stays where it is.
SoundResult SoundBufferStop(SoundBuffer* buffer);
SoundResult SoundBufferGetStatus(SoundBuffer* buffer, uint32_t& status);
// Byte offsets of the play cursor and of the first byte that may be written; both are
// the play cursor here, as the mixer reads the bytes only when it renders them.
SoundResult SoundBufferGetCurrentPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
SoundResult SoundBufferSetCurrentPosition(SoundBuffer* buffer, uint32_t offset);
// Pointers to `bytes` bytes from `offset`, wrapping to the start of the buffer: the
// first region up to the end, the second (null, 0 when none) from byte 0.
SoundResult SoundBufferLock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** first,
                            uint32_t* firstBytes, void** second, uint32_t* secondBytes, uint32_t flags);
SoundResult SoundBufferUnlock(SoundBuffer* buffer, void* first, uint32_t firstBytes, void* second,
                              uint32_t secondBytes);
// Copies `bytes` bytes of `data` (or the byte `fill` where data is null) into the buffer
// from `offset`, wrapping to its start, with the mixer held: a writer that has fallen
// behind the play cursor writes the bytes the mixer may be reading, never as it reads them.
SoundResult SoundBufferWrite(SoundBuffer* buffer, uint32_t offset, const void* data, uint32_t bytes, uint8_t fill);
// Each refused with DSERR_CONTROLUNAVAIL when the buffer was made without its control
// flag, and with DSERR_INVALIDPARAM outside its range.
SoundResult SoundBufferSetVolume(SoundBuffer* buffer, int32_t volume);
SoundResult SoundBufferSetPan(SoundBuffer* buffer, int32_t pan);
SoundResult SoundBufferSetFrequency(SoundBuffer* buffer, uint32_t frequency);
SoundResult SoundBufferGetVolume(SoundBuffer* buffer, int32_t& volume);
SoundResult SoundBufferGetPan(SoundBuffer* buffer, int32_t& pan);
SoundResult SoundBufferGetFrequency(SoundBuffer* buffer, uint32_t& frequency);
// The primary buffer's format is the output's: its rate is the rate of the mix.
SoundResult SoundBufferSetFormat(SoundBuffer* buffer, const SoundPcmFormat& format);
SoundResult SoundBufferGetFormat(SoundBuffer* buffer, SoundPcmFormat& format);

// --- the manual backend ---
// Renders `frames` frames of the running manual device's mix into `stereo` (2 × frames
// samples, left first) and moves every playing buffer on by them. Returns the frames
// rendered: 0 when no manual device is running.
size_t RenderManualSoundDevice(int16_t* stereo, size_t frames);

// --- tests ---
enum SoundFailure : uint32_t {
  kFailSoundCreate = 1u << 0,
  kFailSoundInitialize = 1u << 1,
  kFailPrimaryBuffer = 1u << 2,
  kFailPrimaryFormat = 1u << 3,
};
// The listed calls fail until the mask is changed again (0: none fails).
void FailSoundCallsForTest(uint32_t mask);
// A secondary buffer whose flags hold any of these bits cannot be made (0: none refused).
void RefuseSoundBufferFlagsForTest(uint32_t flags);
// After `successes` more duplicates succeed, every further one fails (-1: none fails).
void FailSoundDuplicatesAfterForTest(int successes);
// The capabilities that devices report from now on (null: the backends' own).
void OverrideSoundCapsForTest(const SoundDeviceCaps* caps);

}  // namespace plat
