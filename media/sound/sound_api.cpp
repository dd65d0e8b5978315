// The sound handle table and the sound API: loading sounds whole or as streams, playing
// plain sounds in rotating copies, volumes, loop positions, lengths and positions, and
// deleting handles with the PCM and the rings they share.
#include "media/sound/sound_api.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/platform/clock.h"
#include "media/sound/sound_log.h"
#include "media/sound/sound_system_state.h"
#include "media/sound/stream_sound.h"

namespace {

// Check numbers take 11 bits, and the counter wraps from 2047 back to 0.
constexpr int kMaxCheckNumber = 2047;
// A decoded sound this long or longer streams even in load mode 0.
constexpr int64_t kStreamFromSeconds = 181;

bool Started() { return g_sound.device != nullptr; }

// The slot sits in the low 16 bits; the check number sits from bit 16 up (see AddSoundHandle).
int SlotOf(int handle) { return handle & 0xFFFF; }

bool CopyPlays(SoundBufferEntry* entry) {
  uint32_t status = 0;
  // A copy whose status cannot be read counts as not playing.
  return GetSoundBufferStatus(entry, &status) == 0 && (status & plat::DSBSTATUS_PLAYING) != 0;
}

// Empties the slot; the high-water index comes down when it was the highest used.
void FreeSlot(int slot) {
  QZ_FREE(g_soundHandles.slots[slot]);
  g_soundHandles.slots[slot] = nullptr;
  --g_soundHandles.usedCount;
  // Example: slots 0 and 1 used, 2 and 3 empty, highWater 5; freeing slot 4 scans down and sets
  // highWater to 2.
  if (slot + 1 == g_soundHandles.highWater) {
    int top = slot;
    while (top > 0 && g_soundHandles.slots[top - 1] == nullptr) --top;
    g_soundHandles.highWater = top;
  }
}

void ReleasePlainSound(SoundHandleRecord* r) {
  for (SoundBufferEntry& entry : r->buffers) {
    if (entry.inUse == 0) continue;
    StopSoundBuffer(&entry);
    ReleaseSoundBuffer(&entry);
  }
  // The PCM is freed only when the shared count reaches 0. Both pointers are cleared either way,
  // so a second release leaves the bytes alone.
  if (r->pcmReferences != nullptr && --*r->pcmReferences <= 0) {
    QZ_FREE(r->pcm);
    QZ_FREE(r->pcmReferences);
  }
  r->pcm = nullptr;
  r->pcmReferences = nullptr;
}

// Copies the PCM into every copy of a new plain sound (duplicates share the first's
// bytes, and each is written all the same). 0, or -1 with a log line.
int TransferPcm(SoundHandleRecord* r) {
  for (int i = 0; i < r->copyCount; ++i) {
    LockedSoundRegions regions;
    // The whole PCM is locked from offset 0. The buffer may return it in two regions, and the
    // second continues the PCM where the first ended.
    if (LockSoundBuffer(&r->buffers[i], 0, r->pcmBytes, &regions) != 0) {
      WriteLog("サウンドデータの転送に失敗しました_1");
      return -1;
    }
    const auto* pcm = static_cast<const uint8_t*>(r->pcm);
    std::memcpy(regions.region[0], pcm, regions.regionBytes[0]);
    if (regions.region[1] != nullptr) std::memcpy(regions.region[1], pcm + regions.regionBytes[0], regions.regionBytes[1]);
    if (UnlockSoundBuffer(&r->buffers[i], &regions) != 0) {
      WriteLog("サウンドデータの転送に失敗しました_2");
      return -1;
    }
  }
  return 0;
}

// Load mode 0 from memory: the decoded PCM in copies, or a stream when it lasts 181 s or
// more. The new handle, or -1 with the handle deleted.
int LoadWholeSound(int handle, const void* data, size_t size, int copies, int shareHandle) {
  MemoryStreamRecord* memory = CreateMemoryStream(data, size);
  SoundDecoderState decoder{};
  if (memory != nullptr) {
    const StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(memory)};
    // If the memory stream could not be made, `decoder` stays value-initialised, so `open` is not
    // 1 and the failure branch below runs.
    if (SelectSoundDecoder(&stream, &decoder) != 0) decoder.open = 0;
  }
  if (decoder.open != 1) {
    WriteLog("音声ファイルのＰＣＭへの変換に失敗しました");
    if (memory != nullptr) CloseMemoryStream(memory);
    DeleteSound(handle);
    return -1;
  }
  WaveFormatRecord format;
  void* pcm = nullptr;
  int64_t pcmBytes = 0;
  const int decoded = DecodeSoundToMemory(&decoder, &format, &pcm, &pcmBytes);
  // The decoder and the memory stream are closed before the result is checked. From here on `pcm`
  // belongs to this function.
  CloseSoundDecoder(&decoder);
  CloseMemoryStream(memory);
  if (decoded != 0) {
    // A decoder that gives nothing has not converted the file; otherwise memory ran out.
    WriteLog(decoded == kSoundDecodeGaveNothing ? "音声ファイルのＰＣＭへの変換に失敗しました"
                                                : "音声ファイルを格納するメモリ領域の確保に失敗しました");
    DeleteSound(handle);
    return -1;
  }

  // 2. Long sounds stream from the file image instead.
  if (pcmBytes / std::max<uint32_t>(format.avgBytesPerSec, 1) >= kStreamFromSeconds) {
    QZ_FREE(pcm);
    const int mode = g_soundLoadMode;
    // The global load mode is switched to streaming from memory for the add and the preparation,
    // then restored whether the add succeeded or not.
    g_soundLoadMode = kSoundLoadStreamFromMemory;
    const int added = AddMemoryStreamSource(data, size, 0, handle, kSoundLoadStreamFromMemory, shareHandle);
    if (added == 0) PrepareStreamSound(handle);
    g_soundLoadMode = mode;
    if (added != 0) {
      DeleteSound(handle);
      return -1;
    }
    return handle;
  }

  // 3.
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (shareHandle != -1) {
    // The copies are duplicates of the share's, over its bytes: the handle plays the
    // share's sound, and takes its PCM with one more reference. The data given are not
    // written over the share's bytes.
    QZ_FREE(pcm);
    SoundHandleRecord* share = LookupSoundHandle(shareHandle);
    if (share == nullptr || share->kind != kSoundKindPlain || share->pcm == nullptr ||
        CreateSoundHandleBuffers(shareHandle, nullptr, 0, kSoundKindPlain, copies, handle) != 0) {
      DeleteSound(handle);
      return -1;
    }
    r->pcm = share->pcm;
    r->pcmBytes = share->pcmBytes;
    r->pcmReferences = share->pcmReferences;
    // Sharing adds one reference, so deleting either handle keeps the bytes until the last one
    // goes.
    ++*r->pcmReferences;
    r->format = share->format;
    r->frequency = static_cast<int32_t>(share->format.samplesPerSec);
    return handle;
  }
  r->pcm = pcm;
  r->pcmBytes = static_cast<uint32_t>(pcmBytes);
  r->format = format;
  r->frequency = static_cast<int32_t>(format.samplesPerSec);
  if (CreateSoundHandleBuffers(-1, &format, r->pcmBytes, kSoundKindPlain, copies, handle) != 0) {
    // On these failures `pcm` is freed here and cleared, and `pcmReferences` is still null, so
    // DeleteSound's release does not free it a second time.
    QZ_FREE(pcm);
    r->pcm = nullptr;
    DeleteSound(handle);
    return -1;
  }
  r->pcmReferences = static_cast<int32_t*>(QZ_ALLOC(sizeof(int32_t)));
  if (r->pcmReferences == nullptr) {
    WriteLog("サウンドデータの参照数を保存するメモリ領域の確保に失敗しました");
    QZ_FREE(pcm);
    r->pcm = nullptr;
    DeleteSound(handle);
    return -1;
  }
  *r->pcmReferences = 1;
  // By now the count is 1, so DeleteSound drops it to 0 and frees the PCM.
  if (TransferPcm(r) != 0) {
    DeleteSound(handle);
    return -1;
  }
  return handle;
}

// Plays the next copy of a plain sound: 0, 1 when that copy still plays and is left
// alone, -1 when it does not start.
int PlayPlainSound(SoundHandleRecord* r, int playType, int topPosition) {
  const int previous = r->lastCopy;
  // Copies rotate: with `copyCount` 3 and `lastCopy` 2 the next copy is 0.
  const int next = previous + 1 < r->copyCount ? previous + 1 : 0;
  r->lastCopy = next;
  SoundBufferEntry* copy = &r->buffers[next];
  if (CopyPlays(copy)) {
    if (topPosition == 0) return 1;
    StopSoundBuffer(copy);
  }
  // A single copy resumes where it stopped.
  uint32_t position = 0;
  // Unless `topPosition` is 1, the start position is the cursor of the copy played before. With
  // one copy, previous and next are the same buffer, so it resumes where it stopped.
  if (topPosition != 1) GetSoundBufferCursor(&r->buffers[previous], &position, nullptr);
  SetSoundBufferPosition(copy, position);
  SetSoundBufferVolume(copy, r->volume);
  SetSoundBufferPan(copy, r->pan);
  SetSoundBufferFrequency(copy, static_cast<uint32_t>(r->frequency));
  // Only play type 3 loops; the other types play once.
  return PlaySoundBuffer(copy, playType == kSoundPlayLoop) == 0 ? 0 : -1;
}

// Clamps a 64-bit value into the int range, so a stream longer than INT_MAX samples reports
// INT_MAX.
int Saturated(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

int AddSoundHandle(int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleTable& t = g_soundHandles;
  int slot;
  int check;
  // A given handle whose slot is out of range fails. A given handle whose slot is occupied falls
  // through to making a new handle.
  if (handle != -1 && SlotOf(handle) >= kMaxSoundHandles) return -1;
  if (handle != -1 && t.slots[SlotOf(handle)] == nullptr) {
    // 1. The same handle again.
    slot = SlotOf(handle);
    check = (handle >> 16) & kMaxCheckNumber;
  } else {
    // 2.
    if (t.usedCount >= kMaxSoundHandles) {
      WriteLog("サウンドの数が許容量を越えました\n");
      return -1;
    }
    slot = t.highWater;
    // Once `highWater` reaches the table size, the first empty slot from 0 is taken. The
    // `usedCount` check above guarantees one exists.
    if (slot >= kMaxSoundHandles) {
      slot = 0;
      while (t.slots[slot] != nullptr) ++slot;
    }
    check = t.checkCounter;
    t.checkCounter = t.checkCounter >= kMaxCheckNumber ? 0 : t.checkCounter + 1;
  }
  // 3.
  auto* r = static_cast<SoundHandleRecord*>(QZ_ALLOC_ZEROED(sizeof(SoundHandleRecord)));
  if (r == nullptr) {
    WriteLog("メモリ領域の確保に失敗しました in AddSoundHandle");
    return -1;
  }
  r->checkNumber = check;
  t.slots[slot] = r;
  // 4.
  ++t.usedCount;
  // Reusing a given handle can raise `highWater`: slot 7 with `highWater` 3 sets it to 8.
  t.highWater = std::max({t.highWater, slot + 1, t.usedCount});
  return MakeSoundHandle(check, slot);
}

int SetSoundLoadMode(int mode) {
  if (mode < 0 || mode > kSoundLoadStreamFromFile) return -1;
  // Mode 1 is stored as whole-file loading, so GetSoundLoadMode never answers 1.
  g_soundLoadMode = mode == 1 ? kSoundLoadWhole : mode;
  return 0;
}

int GetSoundLoadMode() { return g_soundLoadMode; }

int LoadSoundFile(const char* fileName, int copies, int shareHandle) {
  if (!Started() || fileName == nullptr) return -1;
  // Copies outside 1..10 are brought into range here; LoadSoundFromMemory instead rejects more
  // than 10.
  copies = std::clamp(copies, 1, kMaxSoundCopies);
  plat::CriticalSectionGuard hold(g_soundLock);
  const int mode = g_soundLoadMode;
  if (mode == kSoundLoadStreamFromMemory || mode == kSoundLoadStreamFromFile) {
    // 1.
    const int handle = AddSoundHandle(-1);
    if (handle == -1) return -1;
    if (AddFileStreamSource(fileName, 0, handle, mode, shareHandle) != 0) {
      DeleteSound(handle);
      return -1;
    }
    PrepareStreamSound(handle);
    return handle;
  }
  // 2.
  void* image = nullptr;
  int64_t size = 0;
  if (ReadWholeFileToMemory(fileName, &image, &size) != 0) {
    WriteSoundLog("右記の音声ファイルのロードに失敗しました_1：%s", fileName);
    return -1;
  }
  // The file image is decoded with no share handle, so `shareHandle` only matters in the streaming
  // modes.
  const int handle = LoadSoundFromMemory(image, size_t(size), copies, -1);
  QZ_FREE(image);
  if (handle == -1) {
    WriteSoundLog("右記の音声ファイルのロードに失敗しました_2：%s", fileName);
    return -1;
  }
  return handle;
}

int LoadSoundFromMemory(const void* data, size_t size, int copies, int shareHandle) {
  if (!Started() || data == nullptr || copies > kMaxSoundCopies) return -1;
  copies = std::max(copies, 1);
  plat::CriticalSectionGuard hold(g_soundLock);
  // 1.
  const int handle = AddSoundHandle(-1);
  if (handle == -1) return -1;
  const int mode = g_soundLoadMode;
  if (mode == kSoundLoadStreamFromMemory || mode == kSoundLoadStreamFromFile) {
    if (AddMemoryStreamSource(data, size, 0, handle, mode, shareHandle) != 0) {
      DeleteSound(handle);
      return -1;
    }
    PrepareStreamSound(handle);
    return handle;
  }
  return LoadWholeSound(handle, data, size, copies, shareHandle);
}

int PlaySoundHandle(int handle, int playType, int topPosition) {
  if (!Started()) return -1;
  bool stream = false;
  int played = 0;
  {
    // The lock is released before a stream plays and before the wait, and IsSoundPlaying takes it
    // again on each pass.
    plat::CriticalSectionGuard hold(g_soundLock);
    SoundHandleRecord* r = LookupSoundHandle(handle);
    if (r == nullptr) return -1;
    stream = r->kind == kSoundKindStream;
    if (!stream) played = PlayPlainSound(r, playType, topPosition);
  }
  if (stream) return PlayStreamSound(handle, playType, topPosition);
  // A result of 1 (the copy was still playing and left alone) returns at once without waiting.
  if (played < 0) return -1;
  // 4. Play type 0 waits until the sound has ended, without the lock.
  if (played == 0 && playType == kSoundPlayWait) {
    while (ProcessMessagesOnce() == 0 && IsSoundPlaying(handle) == 1) plat::Sleep(1);
  }
  return 0;
}

int StopSound(int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr) return -1;
  if (r->kind == kSoundKindStream) return HaltStreamPlayback(handle);
  for (int i = 0; i < r->copyCount; ++i) {
    if (CopyPlays(&r->buffers[i])) StopSoundBuffer(&r->buffers[i]);
  }
  return 0;
}

int IsSoundPlaying(int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr) return -1;
  if (r->kind == kSoundKindStream) return IsHandleBufferPlaying(handle);
  for (int i = 0; i < r->copyCount; ++i) {
    if (CopyPlays(&r->buffers[i])) return 1;
  }
  return 0;
}

int SetSoundVolume(int volume, int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr) return -1;
  if (volume > 255) volume = 255;
  int millibels = plat::DSBVOLUME_MIN;
  // Example: volume 200 gives log10(200/255) × 1000 ≈ -105.5, truncated to -105. Volume 1 gives
  // -2406. Results are never taken below DSBVOLUME_MIN.
  if (volume > 0) millibels = std::max(DoubleToIntTrunc(std::log10(volume / 255.0) * 1000), plat::DSBVOLUME_MIN);
  r->volume = millibels;
  for (int i = 0; i < r->copyCount; ++i) SetSoundBufferVolume(&r->buffers[i], millibels);
  // A stream playing through another's ring sets it as well, as it did when it started.
  if (r->kind == kSoundKindStream && r->stream.sharedOwner != -1) {
    SoundHandleRecord* owner = LookupSoundHandle(r->stream.sharedOwner);
    if (owner != nullptr && owner->stream.currentUser == handle) SetSoundBufferVolume(&owner->buffers[0], millibels);
  }
  return 0;
}

int SetSoundLoopPosition(int position, int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  // The position is checked against the sound's length before any change, so a rejected call
  // leaves the loop settings as they were.
  if (r == nullptr || position < -1 || position >= GetSoundLengthSamples(handle)) return -1;
  if (position == -1) {
    // Clearing touches only a stream's first source; a plain sound has nothing to clear.
    if (r->kind == kSoundKindStream && r->stream.sourceCount > 0) {
      StreamSoundSource& first = r->stream.sources[0];
      first.loopStartSample = 0;
      first.loopCount = 0;
      first.decoder.prefetchTarget = 0;
    }
    return 0;
  }
  if (r->kind != kSoundKindStream) {
    if (CreateStreamSoundHandle(handle) != 0) return -1;
    // The record is looked up again after the conversion rather than reusing the old pointer.
    r = LookupSoundHandle(handle);
  }
  if (r->stream.sourceCount >= 2) {
    WriteLog("二つ以上の音声ファイルから作成されたサウンドハンドルにループポイントを指定する事は出来ません\n");
    return -1;
  }
  StreamSoundSource& first = r->stream.sources[0];
  first.loopStartSample = position;
  first.loopCount = kStreamLoopForEver;
  // The prefetch target is in bytes: position 88917 with `blockAlign` 4 gives 355668.
  first.decoder.prefetchTarget = int64_t{position} * r->format.blockAlign;
  return 0;
}

int DeleteSound(int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr) return -1;
  if (r->kind != kSoundKindStream) {
    ReleasePlainSound(r);
    FreeSlot(SlotOf(handle));
    return 0;
  }
  HaltStreamPlayback(handle);
  StreamSoundState& s = r->stream;
  if (s.sharedOwner != -1) {
    // A sharer leaves its owner's ring; an owner waiting for its sharers goes with the
    // last of them.
    const int ownerHandle = s.sharedOwner;
    SoundHandleRecord* owner = LookupSoundHandle(ownerHandle);
    if (owner != nullptr) {
      --owner->stream.shareCount;
      // The owner's current user and ring writer are cleared if they name this handle, so the
      // owner never refers to the slot freed below.
      if (owner->stream.currentUser == handle) owner->stream.currentUser = -1;
      if (owner->stream.ringWriter == handle) owner->stream.ringWriter = -1;
    }
    ReleaseStreamSources(r);
    FreeSlot(SlotOf(handle));
    // The owner is deleted only after this sharer's slot is freed, and only if its own deletion
    // was deferred.
    if (owner != nullptr && owner->stream.deletePending && owner->stream.shareCount <= 0) DeleteSound(ownerHandle);
    return 0;
  }
  if (s.shareCount > 0) {
    // An owner with sharers keeps its slot and handle, and is deleted along with its last sharer.
    s.deletePending = 1;
    return 0;
  }
  ReleaseStreamSources(r);
  FreeSlot(SlotOf(handle));
  return 0;
}

int DeleteAllSounds() {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  for (int slot = 0; slot < kMaxSoundHandles; ++slot) {
    const SoundHandleRecord* r = g_soundHandles.slots[slot];
    // Each handle is rebuilt from the slot's check number. A deferred owner is removed when its
    // last sharer is reached, in whichever order the slots come.
    if (r != nullptr) DeleteSound(MakeSoundHandle(r->checkNumber, slot));
  }
  return 0;
}

int GetSoundLengthSamples(int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  const SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr) return -1;
  if (r->kind == kSoundKindStream) return Saturated(r->stream.totalSamples);
  // Example: 176400 bytes with `blockAlign` 4 is 44100 samples.
  return static_cast<int>(r->pcmBytes / std::max<uint32_t>(r->format.blockAlign, 1));
}

int GetSoundLengthMs(int handle) {
  const int samples = GetSoundLengthSamples(handle);
  if (samples < 0) return -1;
  // The handle is looked up again only after a successful length query, which has already shown it
  // exists.
  return Saturated(SamplesToMilliseconds(samples, LookupSoundHandle(handle)->format.samplesPerSec));
}

int GetSoundPlayPositionMs(int handle) {
  if (!Started()) return -1;
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr) return -1;
  if (r->kind == kSoundKindStream) return Saturated(GetStreamPlayedMs(handle));
  uint32_t cursor = 0;
  if (GetSoundBufferCursor(&r->buffers[r->lastCopy], &cursor, nullptr) != 0) return -1;
  // The cursor is in bytes: 88200 bytes at `blockAlign` 4 is 22050 samples, or 500 ms at 44100 Hz.
  return Saturated(SamplesToMilliseconds(cursor / std::max<uint32_t>(r->format.blockAlign, 1), r->format.samplesPerSec));
}
