// The ring of a stream sound: priming, the refill that the sound thread runs every 30 ms,
// the steps from one source to the next, the bytes played, and starting and halting.
#include "media/sound/stream_sound.h"

#include <algorithm>
#include <cstring>

#include "media/core/window.h"
#include "media/platform/clock.h"
#include "media/sound/sound_system_state.h"

namespace {

uint32_t FloorTo(uint64_t n, uint32_t align) { return static_cast<uint32_t>(n / align * align); }
uint32_t CeilTo(uint64_t n, uint32_t align) { return static_cast<uint32_t>((n + align - 1) / align * align); }

uint32_t AlignOf(const SoundHandleRecord* r) { return std::max<uint32_t>(r->format.blockAlign, 1); }

// The record whose ring the stream plays through: its own, or its owner's.
SoundHandleRecord* RingOf(SoundHandleRecord* r) {
  return r->stream.sharedOwner == -1 ? r : LookupSoundHandle(r->stream.sharedOwner);
}

bool RingPlays(SoundBufferEntry* entry) {
  uint32_t status = 0;
  return GetSoundBufferStatus(entry, &status) == 0 && (status & plat::DSBSTATUS_PLAYING) != 0;
}

// Another handle plays through the ring now.
bool UsedByAnother(const SoundHandleRecord* ring, int handle) {
  return ring->stream.currentUser != -1 && ring->stream.currentUser != handle;
}

// The cursor lies in the window: from the window start up to the write offset, across the
// ring's end when the window wraps. At the write offset itself it has played everything
// written.
bool InWindow(const StreamSoundState& s, uint32_t cursor) {
  if (s.writeOffset < 0 || s.windowStart < 0) return false;
  const uint32_t start = static_cast<uint32_t>(s.windowStart);
  const uint32_t end = static_cast<uint32_t>(s.writeOffset);
  return start <= end ? cursor >= start && cursor < end : cursor >= start || cursor < end;
}

// The cursor has crossed the data's end since the end was written: counted forward
// from where it stood then, it has come at least as far as the end point. (The cursor
// moves less than the ring between the end's writing and the pass that sees it cross,
// so the count is whole even when it crossed the end and the ring's end at once.)
bool EndCrossed(const StreamSoundState& s, uint32_t cursor, uint32_t ring) {
  auto forward = [ring](int64_t from, int64_t to) { return ((to - from) % ring + ring) % ring; };
  return forward(s.cursorAtEnd, cursor) >= forward(s.cursorAtEnd, s.endPoint);
}

// A stream that writes into a ring takes it from the stream whose data it holds. That one
// stops being refilled, and its source goes back by what it had written and not yet
// played (as far as the current pass of its current source reaches), so that its next
// play primes the ring again from where it was heard last.
void TakeRing(SoundHandleRecord* ring, int handle) {
  const int previous = ring->stream.ringWriter;
  ring->stream.ringWriter = handle;
  if (previous == -1 || previous == handle) return;
  SoundHandleRecord* p = LookupSoundHandle(previous);
  if (p == nullptr || p->kind != kSoundKindStream || !p->stream.active) return;
  StreamSoundState& ps = p->stream;
  if (!ps.ended && ps.writeOffset >= 0) {
    const int64_t size = ring->stream.bufferBytes;
    const int64_t unplayed = ((int64_t{ps.writeOffset} - ps.lastCursor) % size + size) % size;
    const int64_t start = ps.jumpPending ? ps.jumpLoopStart : 0;
    ps.sourcePosition -= std::clamp<int64_t>(std::min(unplayed, ps.sourcePosition - start), 0, ps.sourcePosition);
  }
  ps.active = 0;
  ps.jumpPending = 0;
}

// Step 5 of the refill: reads the current source into the locked ring, stepping on at the
// end of its data while the step leads to new data.
void FillFromSources(StreamFill* fill) {
  StreamSoundState& s = fill->record->stream;
  const uint32_t ba = AlignOf(fill->record);
  for (;;) {
    const uint32_t left = fill->regions.left[0] + fill->regions.left[1];
    if (left == 0 || s.ended) return;
    StreamSoundSource& source = s.sources[s.currentSource];
    int64_t want = left;
    if (source.endSample >= 0) want = std::clamp<int64_t>(source.endSample * ba - s.sourcePosition, 0, left);
    const uint32_t got = want > 0 ? DecodeIntoLockedBuffer(&fill->regions, &source.decoder, uint32_t(want)) : 0;
    s.sourcePosition += got;
    if (got == 0 && AdvanceStreamSource(fill) != 1) return;
  }
}

// Waits while the handle plays, keeping the window alive, until the program is asked to
// end.
void WaitWhilePlaying(int handle) {
  while (ProcessMessagesOnce() == 0 && IsHandleBufferPlaying(handle) == 1) plat::Sleep(1);
}

}  // namespace

uint32_t DecodeIntoLockedBuffer(LockedSoundRegions* regions, SoundDecoderState* decoder, uint32_t n) {
  uint32_t given = 0;
  for (int i = 0; i < 2 && n > 0; ++i) {
    const uint32_t k = std::min(n, regions->left[i]);
    if (k == 0) continue;
    const int64_t got = ReadSoundDecoderPcm(decoder, regions->write[i], k);
    if (got <= 0) break;
    regions->write[i] += got;
    regions->left[i] -= static_cast<uint32_t>(got);
    given += static_cast<uint32_t>(got);
    n -= static_cast<uint32_t>(got);
    if (uint32_t(got) < k) break;  // the data have ended
  }
  return given;
}

int AdvanceStreamSource(StreamFill* fill) {
  SoundHandleRecord* r = fill->record;
  StreamSoundState& s = r->stream;
  const uint32_t ba = AlignOf(r);
  StreamSoundSource& source = s.sources[s.currentSource];
  const bool looping = s.playType == kSoundPlayLoop;
  if (source.loopCount == kStreamLoopForEver && looping) {
    // 1. On to the loop start, one jump in the ring at a time.
    if (s.jumpPending) return 0;
    s.sourcePosition = source.loopStartSample * ba;
    s.jumpPending = 1;
    s.jumpLoopStart = s.sourcePosition;
    s.jumpRingPoint = static_cast<int32_t>(fill->RingPoint());
  } else {
    // 2. A loop start only counts in looping play; otherwise that source plays once.
    if (source.loopCount != kStreamLoopForEver && ++s.passCount <= source.loopCount) {
      s.sourcePosition = 0;
    } else {
      // 3.
      const bool last = s.currentSource == s.sourceCount - 1;
      if (last && looping && s.jumpPending) return 0;
      s.passCount = 0;
      s.sourcePosition = 0;
      if (!last) {
        ++s.currentSource;
      } else {
        s.wrapped = 1;
        if (!looping) {
          s.ended = 1;
          s.endPoint = static_cast<int32_t>(fill->RingPoint());
          s.cursorAtEnd = fill->cursor;
          WriteSilenceToLockedBuffer(r, &fill->regions, FloorTo(r->format.avgBytesPerSec / 8, ba));
          return -1;
        }
        s.currentSource = 0;
        s.jumpPending = 1;
        s.jumpLoopStart = 0;
        s.jumpRingPoint = static_cast<int32_t>(fill->RingPoint());
      }
    }
  }
  // 4.
  SeekSoundDecoder(&s.sources[s.currentSource].decoder, s.sourcePosition / ba);
  return 1;
}

int UpdateStreamSound(int handle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || r->kind != kSoundKindStream || !r->stream.active) return 0;
  SoundHandleRecord* ring = RingOf(r);
  if (ring == nullptr || UsedByAnother(ring, handle)) return 0;
  StreamSoundState& s = r->stream;
  SoundBufferEntry* entry = &ring->buffers[0];
  const uint32_t avg = r->format.avgBytesPerSec;
  const uint32_t ba = AlignOf(r);
  const uint32_t size = ring->stream.bufferBytes;
  if (avg == 0 || size == 0) return 0;

  // 1.
  UpdateStreamPlayedBytes(handle, -1);
  uint32_t cursor = 0;
  GetSoundBufferCursor(entry, &cursor, nullptr);

  uint32_t base = 0;
  uint32_t n = 0;
  if (s.ended) {
    // 2. Silence after the data until the cursor has crossed their end.
    if (EndCrossed(s, cursor, size)) {
      StopSoundBuffer(entry);
      s.ended = 0;
      s.currentSource = 0;
      s.passCount = 0;
      s.sourcePosition = 0;
      s.playedBytes = 0;
      s.jumpPending = 0;
      s.active = 0;
      return 0;
    }
    if (!InWindow(s, cursor)) return -1;
    base = static_cast<uint32_t>(s.writeOffset);
    n = FloorTo(avg / 8, ba);
  } else if (!RingPlays(entry)) {
    // 3. The first fill of 0.75 s, from byte 0.
    if (s.writeOffset != kStreamPrimedOffset) return 0;
    n = FloorTo(uint64_t{avg} * 192 / 256, ba);
  } else {
    // 4. Up to 0.375 s ahead of the cursor, in 1/512 s.
    if (!InWindow(s, cursor)) return -1;
    int64_t write = s.writeOffset;
    int64_t at = cursor;
    if (s.writeOffset < s.windowStart) {
      write += size;
      if (at < s.writeOffset) at += size;
    }
    const int64_t ahead = (write - at) * 512 / avg;
    n = ahead < 192 ? FloorTo(uint64_t(192 - ahead) * avg / 512, ba) : FloorTo(avg / 8, ba);
    base = static_cast<uint32_t>(s.writeOffset);
  }

  // 5.
  TakeRing(ring, handle);
  StreamFill fill{};
  fill.record = r;
  fill.base = base;
  fill.size = n;
  fill.ring = size;
  fill.cursor = static_cast<int32_t>(cursor);
  if (n == 0 || LockSoundBuffer(entry, base, n, &fill.regions) != 0) return -1;
  if (s.ended) {
    WriteSilenceToLockedBuffer(r, &fill.regions, n);
  } else {
    FillFromSources(&fill);
  }
  UnlockSoundBuffer(entry, &fill.regions);

  // 6.
  const uint32_t written = fill.Written();
  if (s.writeOffset == kStreamPrimedOffset) {
    s.writeOffset = static_cast<int32_t>(written);
    s.windowStart = 0;
    return 0;
  }
  s.writeOffset = static_cast<int32_t>((uint64_t{base} + written) % size);
  int64_t start = int64_t{s.writeOffset} - CeilTo(uint64_t{avg} * 192 / 256, ba);
  if (start < 0) start += size;
  s.windowStart = static_cast<int32_t>(start);
  return 0;
}

void UpdateStreamPlayedBytes(int handle, int32_t cursor) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || r->kind != kSoundKindStream || !r->stream.active) return;
  SoundHandleRecord* ring = RingOf(r);
  if (ring == nullptr || UsedByAnother(ring, handle)) return;
  if (cursor < 0) {
    uint32_t at = 0;
    if (GetSoundBufferCursor(&ring->buffers[0], &at, nullptr) != 0) return;
    cursor = static_cast<int32_t>(at);
  }
  StreamSoundState& s = r->stream;
  if (cursor == s.lastCursor) return;
  const int64_t size = ring->stream.bufferBytes;
  auto forward = [size](int64_t from, int64_t to) { return ((to - from) % size + size) % size; };
  const int64_t moved = forward(s.lastCursor, cursor);
  if (s.jumpPending && forward(s.lastCursor, s.jumpRingPoint) <= moved) {
    // The cursor went past the jump: it plays the loop start's bytes since.
    s.playedBytes = s.jumpLoopStart + forward(s.jumpRingPoint, cursor);
    s.jumpPending = 0;
  } else {
    s.playedBytes += moved;
  }
  s.lastCursor = cursor;
}

int64_t GetStreamPlayedMs(int handle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || r->kind != kSoundKindStream) return -1;
  UpdateStreamPlayedBytes(handle, -1);
  const int64_t rate = r->format.samplesPerSec;
  const int64_t ms = SamplesToMilliseconds(r->stream.playedBytes / AlignOf(r), rate);
  return std::min(ms, SamplesToMilliseconds(r->stream.totalSamples, rate));
}

int HaltStreamPlayback(int handle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || r->kind != kSoundKindStream) return -1;
  UpdateStreamPlayedBytes(handle, -1);
  SoundHandleRecord* ring = RingOf(r);
  if (ring != nullptr && ring->stream.currentUser == handle) {
    if (r->stream.sharedOwner != -1) ring->stream.currentUser = -1;
    if (RingPlays(&ring->buffers[0])) StopSoundBuffer(&ring->buffers[0]);
  }
  return 0;
}

int ClaimStreamSoundBuffer(int handle, SoundHandleRecord* r, SoundBufferEntry** entry, int force) {
  plat::CriticalSectionGuard hold(g_soundLock);
  if (r->kind != kSoundKindStream) {
    *entry = &r->buffers[0];
    return 0;
  }
  SoundHandleRecord* ring = RingOf(r);
  if (ring == nullptr) return -1;
  *entry = &ring->buffers[0];
  const int user = ring->stream.currentUser;
  if (user != -1 && user != handle) {
    if (!force) return -1;
    if (HaltStreamPlayback(user) != 0) StopSoundBuffer(*entry);
  }
  ring->stream.currentUser = handle;
  return 0;
}

int IsHandleBufferPlaying(int handle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || r->kind != kSoundKindStream) return 0;
  SoundHandleRecord* ring = RingOf(r);
  return ring != nullptr && ring->stream.currentUser == handle && RingPlays(&ring->buffers[0]) ? 1 : 0;
}

int PrepareStreamSound(int handle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || r->kind != kSoundKindStream || r->stream.sourceCount == 0) return -1;
  SoundHandleRecord* ring = RingOf(r);
  if (ring == nullptr) return -1;
  StreamSoundState& s = r->stream;
  if (s.active || IsHandleBufferPlaying(handle)) return 0;
  // A ring that another stream plays through stays as it is; this one primes when it
  // plays.
  if (UsedByAnother(ring, handle)) return 0;
  SetSoundBufferPosition(&ring->buffers[0], 0);
  SeekSoundDecoder(&s.sources[s.currentSource].decoder, s.sourcePosition / AlignOf(r));
  s.writeOffset = kStreamPrimedOffset;
  s.windowStart = -1;
  s.lastCursor = 0;
  s.ended = 0;
  s.active = 1;
  UpdateStreamSound(handle);
  return 0;
}

int StartStreamPlayback(int handle, int playType, int topPosition) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || r->kind != kSoundKindStream) return -1;
  StreamSoundState& s = r->stream;

  // 1.
  SoundBufferEntry* entry = nullptr;
  if (ClaimStreamSoundBuffer(handle, r, &entry, 1) != 0) return -1;
  if (topPosition == 0 && IsHandleBufferPlaying(handle) == 1) return 1;

  // 2. The halt releases a sharer's claim on the ring; the claim stands, or the ring would
  // play for no one and be refilled by its other streams too.
  HaltStreamPlayback(handle);
  RingOf(r)->stream.currentUser = handle;
  const bool switchesLoop = (s.playType == kSoundPlayLoop) != (playType == kSoundPlayLoop);
  if ((s.wrapped && switchesLoop) || (topPosition == 1 && s.playedBytes > 0)) {
    s.currentSource = 0;
    s.passCount = 0;
    s.sourcePosition = 0;
    s.playedBytes = 0;
    s.jumpPending = 0;
    s.active = 0;
  }
  s.playType = playType;

  // 3. A stream playing through another's ring sets it to its own volume, pan and
  // frequency.
  PrepareStreamSound(handle);
  SetSoundBufferVolume(entry, r->volume);
  SetSoundBufferPan(entry, r->pan);
  SetSoundBufferFrequency(entry, static_cast<uint32_t>(r->frequency));

  // 4. The ring always loops; the refill ends the sound.
  return PlaySoundBuffer(entry, 1) == 0 ? 0 : -1;
}

int PlayStreamSound(int handle, int playType, int topPosition) {
  const int started = StartStreamPlayback(handle, playType, topPosition);
  if (started < 0) return -1;
  // 5. Without the lock, so that the sound thread goes on refilling.
  if (started == 0 && playType == kSoundPlayWait) WaitWhilePlaying(handle);
  return 0;
}
