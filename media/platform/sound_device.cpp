// The sound device and its buffers over the mixer; the backend pulls the mix.
#include "media/platform/sound_device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "media/platform/sound_mixer.h"

namespace plat {

// One device holds the mixer, whose list holds its secondary buffers, and the output that pulls
// the mix from it. Manual devices have no output. It also holds at most one primary buffer, whose
// format sets the mix rate.
struct SoundDevice {
  SoundMixer mixer;
  SoundDeviceKind kind = SoundDeviceKind::Sdl;
  bool initialized = false;
  std::unique_ptr<SoundOutput> output;
  std::string fallbackReason;
  SoundBuffer* primary = nullptr;
  // The format is 16-bit stereo at 44100 Hz. blockAlign is 2 * 16 / 8 = 4 and avgBytesPerSec is
  // 44100 * 4 = 176400, so it passes ValidPcm.
  SoundPcmFormat primaryFormat{kSoundFormatPcm, 2, 44100, 176400, 4, 16};
};

namespace {

// The next SoundInitialize reads this backend. A device that is already initialized keeps the kind
// it read.
std::atomic<SoundDeviceKind> g_selected{SoundDeviceKind::Sdl};
// Mask of SoundFailure bits set by FailSoundCallsForTest. Each set bit makes the matching call
// return its failure code.
std::atomic<uint32_t> g_failures{0};
// Any secondary buffer whose description shares a bit with this mask is refused with
// DSERR_INVALIDPARAM.
std::atomic<uint32_t> g_refusedFlags{0};
// Counts how many duplicates are still allowed. A negative value means no limit, and 0 makes every
// further duplicate fail.
std::atomic<int> g_duplicatesLeft{-1};
// When set, SoundGetCaps returns g_capsOverride instead of OwnCaps.
bool g_capsOverridden = false;
SoundDeviceCaps g_capsOverride;

// The running manual device, which RenderManualSoundDevice renders.
std::mutex g_manualMutex;
// Only one device is held here, and a later Manual initialize replaces it. SoundRelease clears it
// only if it still points at the device being released.
SoundDevice* g_manualDevice = nullptr;

bool Failing(SoundFailure f) { return (g_failures.load(std::memory_order_relaxed) & f) != 0; }

// Every format flag: the mixer takes 8- and 16-bit PCM in one or two channels at any
// rate in the frequency range, and keeps nothing in hardware memory.
SoundDeviceCaps OwnCaps() {
  SoundDeviceCaps caps;
  caps.flags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
               DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
               DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
  caps.minSecondarySampleRate = DSBFREQUENCY_MIN;
  caps.maxSecondarySampleRate = DSBFREQUENCY_MAX;
  return caps;
}

// Accepts only PCM whose fields agree with one another. For example, mono 8-bit at 22050 Hz needs
// blockAlign 1 and avgBytesPerSec 22050. The product is taken in 64 bits so it cannot wrap.
bool ValidPcm(const SoundPcmFormat& f) {
  if (f.formatTag != kSoundFormatPcm) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  if (f.samplesPerSec < DSBFREQUENCY_MIN || f.samplesPerSec > DSBFREQUENCY_MAX) return false;
  return f.avgBytesPerSec == uint64_t{f.samplesPerSec} * f.blockAlign;
}

// True when [p, p + n) lies inside the buffer's bytes.
bool InsideBlock(const SoundBuffer* b, const void* p, uint32_t n) {
  const uint8_t* q = static_cast<const uint8_t*>(p);
  // The start is checked first, so the room left after q is never negative when it is compared
  // with n. A pointer at the very end passes only with n = 0.
  return q >= b->bytes && q <= b->bytes + b->size && n <= static_cast<size_t>(b->bytes + b->size - q);
}

// Called at initialize and after a rate change. A failed start turns the device into a Null
// device, and nothing turns it back.
void StartOutput(SoundDevice* d) {
  std::string error;
  if (d->output && d->output->Start(d->mixer, d->mixer.rate, error)) return;
  // SDL could not start or open a device (or stopped working at a new rate): the device
  // goes on in real time without sound.
  d->fallbackReason = error.empty() ? "no output" : error;
  d->kind = SoundDeviceKind::Null;
  d->output = MakeNullSoundOutput();
  d->output->Start(d->mixer, d->mixer.rate, error);
}

// The checks run in order (format, size, refused flags) and the first error is returned. The new
// buffer is not in the mixer list yet; the caller adds it under the mutex.
SoundBuffer* MakeSecondary(SoundDevice* d, const SoundBufferDescription& desc, SoundResult& result) {
  if (!ValidPcm(desc.format)) {
    result = DSERR_BADFORMAT;
    return nullptr;
  }
  // The size must hold at least one whole frame, otherwise frames below would be 0.
  if (desc.bufferBytes < DSBSIZE_MIN || desc.bufferBytes > DSBSIZE_MAX ||
      desc.bufferBytes < desc.format.blockAlign) {
    result = DSERR_INVALIDPARAM;
    return nullptr;
  }
  if ((desc.flags & g_refusedFlags.load(std::memory_order_relaxed)) != 0) {
    result = DSERR_INVALIDPARAM;
    return nullptr;
  }
  std::shared_ptr<SoundBlock> block;
  SoundBuffer* b = nullptr;
  try {
    block = std::make_shared<SoundBlock>();
    // Storage is a zero-filled array of 16-bit words rounded up. For example, 5 bytes take (5 + 1)
    // / 2 = 3 words.
    block->words.reset(new int16_t[(desc.bufferBytes + 1) / 2]());
    b = new SoundBuffer;
  } catch (const std::bad_alloc&) {
    result = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  block->bytes = desc.bufferBytes;
  b->device = d;
  b->flags = desc.flags;
  b->format = desc.format;
  b->block = std::move(block);
  b->bytes = b->block->data();
  b->size = desc.bufferBytes;
  // frames rounds down, so 1001 bytes at blockAlign 4 give 250 frames. Cursors below move in whole
  // frames.
  b->frames = desc.bufferBytes / desc.format.blockAlign;
  b->frequency = desc.format.samplesPerSec;
  result = DS_OK;
  return b;
}

}  // namespace

void SelectSoundBackend(SoundDeviceKind kind) { g_selected.store(kind); }
SoundDeviceKind SelectedSoundBackend() { return g_selected.load(); }

// *device is cleared before the failure checks, so an error never leaves a stale pointer. The
// device must be passed to SoundInitialize before buffers can be made.
SoundResult SoundCreate(SoundDevice** device) {
  if (device == nullptr) return DSERR_INVALIDPARAM;
  *device = nullptr;
  if (Failing(kFailSoundCreate)) return DSERR_NODRIVER;
  *device = new (std::nothrow) SoundDevice;
  return *device != nullptr ? DS_OK : DSERR_OUTOFMEMORY;
}

SoundResult SoundInitialize(SoundDevice* d) {
  if (d == nullptr) return DSERR_INVALIDPARAM;
  if (d->initialized) return DSERR_INVALIDCALL;
  if (Failing(kFailSoundInitialize)) return DSERR_NODRIVER;
  d->kind = g_selected.load();
  // The mix starts at the primary format's rate.
  d->mixer.rate = d->primaryFormat.samplesPerSec;
  // A Manual device gets no output. It is mixed only when RenderManualSoundDevice is called.
  if (d->kind == SoundDeviceKind::Manual) {
    std::lock_guard<std::mutex> guard(g_manualMutex);
    g_manualDevice = d;
  } else {
    d->output = d->kind == SoundDeviceKind::Sdl ? MakeSdlSoundOutput() : MakeNullSoundOutput();
    StartOutput(d);
  }
  d->initialized = true;
  return DS_OK;
}

SoundDeviceKind SoundRunningKind(SoundDevice* d) { return d->kind; }

// The string is empty unless StartOutput fell back to the null output. The pointer stays valid
// while the device lives.
const char* SoundFallbackReason(SoundDevice* d) { return d->fallbackReason.c_str(); }

// The output is stopped first so nothing pulls the mix while buffers are deleted. The manual
// pointer is cleared under its mutex before the delete. Every buffer of the device, primary
// included, is freed with it, so the caller's buffer handles must not be used afterwards.
void SoundRelease(SoundDevice* d) {
  if (d == nullptr) return;
  if (d->output) d->output->Stop();
  {
    std::lock_guard<std::mutex> guard(g_manualMutex);
    if (g_manualDevice == d) g_manualDevice = nullptr;
  }
  for (SoundBuffer* b : d->mixer.buffers) delete b;
  d->mixer.buffers.clear();
  delete d->primary;
  delete d;
}

SoundResult SoundGetCaps(SoundDevice* d, SoundDeviceCaps& caps) {
  if (d == nullptr || !d->initialized) return DSERR_INVALIDCALL;
  caps = g_capsOverridden ? g_capsOverride : OwnCaps();
  return DS_OK;
}

void SoundEnumerate(SoundDevice* d, SoundEnumerateCallback callback, void* context) {
  // A Manual device has no output, so it enumerates nothing.
  if (d != nullptr && d->output && callback != nullptr) d->output->Enumerate(callback, context);
}

SoundResult SoundCreateBuffer(SoundDevice* d, const SoundBufferDescription& desc, SoundBuffer** buffer) {
  if (d == nullptr || buffer == nullptr || !d->initialized) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  // The primary buffer has no storage and is not in the mixer list. It must be asked for with size
  // 0, and a device holds only one at a time.
  if (desc.flags & DSBCAPS_PRIMARYBUFFER) {
    if (desc.bufferBytes != 0) return DSERR_INVALIDPARAM;
    if (Failing(kFailPrimaryBuffer)) return DSERR_GENERIC;
    if (d->primary != nullptr) return DSERR_INVALIDCALL;
    auto* b = new (std::nothrow) SoundBuffer;
    if (b == nullptr) return DSERR_OUTOFMEMORY;
    b->device = d;
    b->flags = desc.flags;
    b->primary = true;
    b->format = d->primaryFormat;
    d->primary = b;
    *buffer = b;
    return DS_OK;
  }
  SoundResult result;
  SoundBuffer* b = MakeSecondary(d, desc, result);
  if (b == nullptr) return result;
  // The mixer reads this list under the same mutex while rendering.
  std::lock_guard<std::mutex> guard(d->mixer.mutex);
  try {
    d->mixer.buffers.push_back(b);
  } catch (const std::bad_alloc&) {
    // The buffer never reached the list, so deleting it directly is enough.
    delete b;
    return DSERR_OUTOFMEMORY;
  }
  *buffer = b;
  return DS_OK;
}

// The copy shares the source's sample bytes, because the bytes pointer is copied. It also takes
// the source's format, flags and controls, but starts stopped at frame 0.
SoundResult SoundDuplicateBuffer(SoundDevice* d, SoundBuffer* source, SoundBuffer** buffer) {
  if (d == nullptr || source == nullptr || buffer == nullptr || source->primary || source->device != d) {
    return DSERR_INVALIDPARAM;
  }
  *buffer = nullptr;
  // For example, after FailSoundDuplicatesAfterForTest(2), two calls succeed and the third reads 0
  // and fails. The count drops even if the allocation below fails.
  int left = g_duplicatesLeft.load(std::memory_order_relaxed);
  if (left == 0) return DSERR_OUTOFMEMORY;
  if (left > 0) g_duplicatesLeft.store(left - 1, std::memory_order_relaxed);
  auto* b = new (std::nothrow) SoundBuffer;
  if (b == nullptr) return DSERR_OUTOFMEMORY;
  std::lock_guard<std::mutex> guard(d->mixer.mutex);
  *b = *source;
  b->playing = false;
  b->looping = false;
  b->index = 0;
  b->phase = 0;
  try {
    d->mixer.buffers.push_back(b);
  } catch (const std::bad_alloc&) {
    delete b;
    return DSERR_OUTOFMEMORY;
  }
  *buffer = b;
  return DS_OK;
}

// Releasing the primary only unhooks it from its device. A secondary buffer is first removed from
// the mixer list under the mutex, so a later render cannot reach it.
void SoundBufferRelease(SoundBuffer* b) {
  if (b == nullptr) return;
  SoundDevice* d = b->device;
  if (b->primary) {
    d->primary = nullptr;
    delete b;
    return;
  }
  std::lock_guard<std::mutex> guard(d->mixer.mutex);
  auto& list = d->mixer.buffers;
  list.erase(std::remove(list.begin(), list.end(), b), list.end());
  delete b;
}

// Play on the primary is accepted and changes nothing. Flags other than DSBPLAY_LOOPING are
// ignored, and a secondary buffer resumes from its current frame.
SoundResult SoundBufferPlay(SoundBuffer* b, uint32_t flags) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (b->primary) return DS_OK;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  b->playing = true;
  b->looping = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

SoundResult SoundBufferStop(SoundBuffer* b) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (b->primary) return DS_OK;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  b->playing = false;
  return DS_OK;
}

SoundResult SoundBufferGetStatus(SoundBuffer* b, uint32_t& status) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  status = 0;
  // The primary always reports playing and looping. A stopped secondary buffer reports 0.
  if (b->primary) {
    status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
  } else if (b->playing) {
    status = DSBSTATUS_PLAYING | (b->looping ? DSBSTATUS_LOOPING : 0);
  }
  return DS_OK;
}

SoundResult SoundBufferGetCurrentPosition(SoundBuffer* b, uint32_t* play, uint32_t* write) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (b->primary) return DSERR_INVALIDCALL;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  // The play and write cursors are both the current frame times blockAlign. For example, frame 100
  // at blockAlign 4 gives byte 400.
  const uint32_t cursor = b->index * b->format.blockAlign;
  if (play != nullptr) *play = cursor;
  if (write != nullptr) *write = cursor;
  return DS_OK;
}

SoundResult SoundBufferSetCurrentPosition(SoundBuffer* b, uint32_t offset) {
  if (b == nullptr || b->primary) return DSERR_INVALIDCALL;
  if (offset >= b->size) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  // The offset rounds down to a frame. The min covers an offset inside a trailing partial frame:
  // with size 1001 and blockAlign 4 there are 250 frames, so offset 1000 gives 250, which becomes
  // 249.
  b->index = std::min(offset / b->format.blockAlign, b->frames - 1);
  b->phase = 0;
  return DS_OK;
}

// Hands out pointers straight into the storage without taking the mutex. A range that runs past
// the end wraps to the start: size 1000, offset 800, 300 bytes gives 200 bytes at 800 and 100 at
// 0.
SoundResult SoundBufferLock(SoundBuffer* b, uint32_t offset, uint32_t bytes, void** first,
                            uint32_t* firstBytes, void** second, uint32_t* secondBytes, uint32_t flags) {
  if (b == nullptr || b->primary) return DSERR_INVALIDCALL;
  if (first == nullptr || firstBytes == nullptr) return DSERR_INVALIDPARAM;
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = b->size;
  }
  if (offset >= b->size || bytes == 0 || bytes > b->size) return DSERR_INVALIDPARAM;
  const uint32_t head = std::min(bytes, b->size - offset);
  const uint32_t tail = bytes - head;
  // A caller that passes no second pointers can lock only ranges that do not wrap.
  if (tail > 0 && (second == nullptr || secondBytes == nullptr)) return DSERR_INVALIDPARAM;
  *first = b->bytes + offset;
  *firstBytes = head;
  if (second != nullptr) *second = tail > 0 ? b->bytes : nullptr;
  if (secondBytes != nullptr) *secondBytes = tail;
  return DS_OK;
}

// Checks only that each span lies inside the storage. It does not compare the spans with what Lock
// handed out, and it copies nothing.
SoundResult SoundBufferUnlock(SoundBuffer* b, void* first, uint32_t firstBytes, void* second,
                              uint32_t secondBytes) {
  if (b == nullptr || b->primary) return DSERR_INVALIDCALL;
  // Taking the mutex orders the caller's writes before the mixer's next reading.
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  if (first == nullptr || !InsideBlock(b, first, firstBytes)) return DSERR_INVALIDPARAM;
  if (second != nullptr && !InsideBlock(b, second, secondBytes)) return DSERR_INVALIDPARAM;
  return DS_OK;
}

// Copies data, or writes fill when data is null, with the same wrap as Lock. For example, size
// 1000, offset 900, 250 bytes puts 100 at 900 and 150 at 0.
SoundResult SoundBufferWrite(SoundBuffer* b, uint32_t offset, const void* data, uint32_t bytes, uint8_t fill) {
  if (b == nullptr || b->primary) return DSERR_INVALIDCALL;
  // Keeping bytes at most size makes the wrapped tail, bytes - head, no larger than offset, so the
  // two parts never overlap.
  if (offset >= b->size || bytes > b->size) return DSERR_INVALIDPARAM;
  const uint32_t head = std::min(bytes, b->size - offset);
  const auto* source = static_cast<const uint8_t*>(data);
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  if (source != nullptr) {
    std::memcpy(b->bytes + offset, source, head);
    std::memcpy(b->bytes, source + head, bytes - head);
  } else {
    std::memset(b->bytes + offset, fill, head);
    std::memset(b->bytes, fill, bytes - head);
  }
  return DS_OK;
}

SoundResult SoundBufferSetVolume(SoundBuffer* b, int32_t volume) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (!(b->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  // The value and the gains from UpdateSoundGains change under one lock, so the mixer sees them
  // together.
  b->volume = volume;
  UpdateSoundGains(*b);
  return DS_OK;
}

SoundResult SoundBufferSetPan(SoundBuffer* b, int32_t pan) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (!(b->flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  b->pan = pan;
  UpdateSoundGains(*b);
  return DS_OK;
}

SoundResult SoundBufferSetFrequency(SoundBuffer* b, uint32_t frequency) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (!(b->flags & DSBCAPS_CTRLFREQUENCY) || b->primary) return DSERR_CONTROLUNAVAIL;
  // DSBFREQUENCY_ORIGINAL is replaced by the buffer format's rate before the range check.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = b->format.samplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  b->frequency = frequency;
  return DS_OK;
}

SoundResult SoundBufferGetVolume(SoundBuffer* b, int32_t& volume) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (!(b->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  volume = b->volume;
  return DS_OK;
}

SoundResult SoundBufferGetPan(SoundBuffer* b, int32_t& pan) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (!(b->flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  pan = b->pan;
  return DS_OK;
}

SoundResult SoundBufferGetFrequency(SoundBuffer* b, uint32_t& frequency) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (!(b->flags & DSBCAPS_CTRLFREQUENCY) || b->primary) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> guard(b->device->mixer.mutex);
  frequency = b->frequency;
  return DS_OK;
}

// Only the primary buffer takes a format, and its rate becomes the mix rate for every buffer. If
// the rate is unchanged, the call returns after storing the format, without stopping the output.
SoundResult SoundBufferSetFormat(SoundBuffer* b, const SoundPcmFormat& format) {
  if (b == nullptr || !b->primary) return DSERR_INVALIDCALL;
  if (!ValidPcm(format)) return DSERR_BADFORMAT;
  if (Failing(kFailPrimaryFormat)) return DSERR_BADFORMAT;
  SoundDevice* d = b->device;
  d->primaryFormat = format;
  b->format = format;
  if (format.samplesPerSec == d->mixer.rate) return DS_OK;
  // The output pulls at the mix's rate: it stops while the rate changes.
  if (d->output) d->output->Stop();
  {
    std::lock_guard<std::mutex> guard(d->mixer.mutex);
    d->mixer.rate = format.samplesPerSec;
    // Each buffer's phase is reduced to below the new rate. For example, 30000 becomes 7950 at
    // 22050 Hz.
    for (SoundBuffer* s : d->mixer.buffers) s->phase %= d->mixer.rate;
  }
  // A Manual device has no output to restart, so its next render uses the new rate. A failed
  // restart falls back to the null output.
  if (d->output) StartOutput(d);
  return DS_OK;
}

SoundResult SoundBufferGetFormat(SoundBuffer* b, SoundPcmFormat& format) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  format = b->format;
  return DS_OK;
}

// The manual mutex is held through the render so SoundRelease cannot free the device mid-render.
// The lock order is the manual mutex, then the mixer mutex. Returns frames, or 0 with nothing
// written when no manual device runs or stereo is null.
size_t RenderManualSoundDevice(int16_t* stereo, size_t frames) {
  std::lock_guard<std::mutex> manual(g_manualMutex);
  if (g_manualDevice == nullptr || stereo == nullptr) return 0;
  std::lock_guard<std::mutex> guard(g_manualDevice->mixer.mutex);
  g_manualDevice->mixer.Render(stereo, frames);
  return frames;
}

// These test hooks act on all devices from the next call on. A mask of 0 clears the failures or
// refusals.
void FailSoundCallsForTest(uint32_t mask) { g_failures.store(mask); }
void RefuseSoundBufferFlagsForTest(uint32_t flags) { g_refusedFlags.store(flags); }
void FailSoundDuplicatesAfterForTest(int successes) { g_duplicatesLeft.store(successes); }

// A null pointer ends the override. Otherwise the caps are copied in.
void OverrideSoundCapsForTest(const SoundDeviceCaps* caps) {
  g_capsOverridden = caps != nullptr;
  if (caps != nullptr) g_capsOverride = *caps;
}

}  // namespace plat
