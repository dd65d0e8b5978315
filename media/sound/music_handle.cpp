// Music handles and the MIDI device's state.
#include "media/sound/music_handle.h"

#include <cstring>

#include "media/core/memory.h"
#include "media/core/window.h"
#include "media/platform/file.h"
#include "media/sound/sound_api.h"
#include "media/sound/sound_system_state.h"

MusicHandleTable g_musicHandles;
MciMusicState g_mciMusic;
CurrentMusic g_currentMusic;

namespace {

bool SoundSystemStarted() { return g_sound.device != nullptr; }

// Passes of the message pump after a halt, so that the device's answer is taken in.
constexpr int kHaltPumpPasses = 5;

}  // namespace

MusicHandleRecord* LookupMusicHandle(int handle) {
  // A handle passes only with bit 31 clear and bits 27-30 equal to the type bit, a slot under
  // kMaxMusicHandles and a live record with the same check number. For example, check 5 and slot 3
  // make 0x40050003, which gives type 0x40000000, slot 3 and check (0x4005 & 0x7FF) = 5.
  if (handle < 0 || (handle & 0x78000000) != kMusicHandleType) return nullptr;
  const int slot = handle & 0xFFFF;
  if (slot >= kMaxMusicHandles) return nullptr;
  MusicHandleRecord* record = g_musicHandles.slots[slot];
  if (record == nullptr || record->checkNumber != ((handle >> 16) & 0x7FF)) return nullptr;
  return record;
}

int AddMusicHandle(const void* midi, size_t size) {
  MusicHandleTable& t = g_musicHandles;
  if (t.usedCount >= kMaxMusicHandles) return -1;
  // The new slot is normally the one just past the highest used. Once that reaches the end, the
  // scan from 0 stops at a free slot, because usedCount is below the maximum.
  int slot = t.highWater;
  if (slot >= kMaxMusicHandles) {
    slot = 0;
    while (t.slots[slot] != nullptr) ++slot;
  }
  auto* record = static_cast<MusicHandleRecord*>(QZ_ALLOC_ZEROED(sizeof(MusicHandleRecord)));
  // At least one byte is allocated, so that empty MIDI data still gets a non-null block.
  void* data = QZ_ALLOC(size > 0 ? size : 1);
  if (record == nullptr || data == nullptr) {
    QZ_FREE(record);
    QZ_FREE(data);
    return -1;
  }
  if (size > 0) std::memcpy(data, midi, size);
  record->midiData = data;
  record->midiSize = size;
  record->checkNumber = t.checkCounter;
  // The counter wraps after 2047, so it always fits the handle's 11 check bits.
  t.checkCounter = t.checkCounter >= 2047 ? 0 : t.checkCounter + 1;
  t.slots[slot] = record;
  ++t.usedCount;
  if (t.highWater < slot + 1) t.highWater = slot + 1;
  if (t.highWater < t.usedCount) t.highWater = t.usedCount;
  return MakeMusicHandle(record->checkNumber, slot);
}

int IsMusicPlaying(int handle) {
  if (!SoundSystemStarted() || LookupMusicHandle(handle) == nullptr) return -1;
  return g_mciMusic.playing;
}

int UpdateMusicPlayState() { return SoundSystemStarted() ? 0 : -1; }

int HandleMciMusicNotify() {
  if (g_mciMusic.loop) {
    plat::MidiPlayFromStart(g_mciMusic.deviceId, GetMainWindowHandle());
    g_mciMusic.playing = 1;
  } else if (g_mciMusic.playing) {
    plat::MidiStop(g_mciMusic.deviceId);
    g_mciMusic.playing = 0;
  }
  return 0;
}

int HaltMusicHandle(int handle) {
  MusicHandleRecord* record = LookupMusicHandle(handle);
  if (record == nullptr) return -1;
  // Loop is cleared first, so that the notify handler stops the device instead of restarting the
  // piece.
  g_mciMusic.loop = 0;
  HandleMciMusicNotify();
  for (int i = 0; i < kHaltPumpPasses; ++i) ProcessMessagesOnce();
  if (g_mciMusic.tempFileWritten) {
    plat::DeleteFileWin(g_mciMusic.tempFilePath);
    g_mciMusic.tempFileWritten = 0;
  }
  record->playing = 0;
  record->seenPlaying = 0;
  return 0;
}

int DeleteMusic(int handle) {
  MusicHandleRecord* record = LookupMusicHandle(handle);
  if (record == nullptr) return -1;
  if (record->playing) HaltMusicHandle(handle);
  // The MIDI bytes are cleared before the block is freed.
  if (record->midiData != nullptr) std::memset(record->midiData, 0, record->midiSize);
  QZ_FREE(record->midiData);
  QZ_FREE(record);
  MusicHandleTable& t = g_musicHandles;
  t.slots[handle & 0xFFFF] = nullptr;
  --t.usedCount;
  // The high-water mark is recomputed by scanning down from the top to the highest slot still in
  // use, so the next add starts just past it.
  int high = kMaxMusicHandles;
  while (high > 0 && t.slots[high - 1] == nullptr) --high;
  t.highWater = high;
  return 0;
}

int DeleteAllMusic() {
  if (!SoundSystemStarted()) return -1;
  for (int slot = 0; slot < kMaxMusicHandles; ++slot) {
    // The handle is rebuilt from the record's check number and slot, since DeleteMusic only takes
    // handles.
    if (const MusicHandleRecord* r = g_musicHandles.slots[slot]) DeleteMusic(MakeMusicHandle(r->checkNumber, slot));
  }
  return 0;
}

int EndCurrentMusic() {
  // A copy is taken, and g_currentMusic's handle is cleared only after the stop and delete calls
  // have run.
  const CurrentMusic current = g_currentMusic;
  if (current.handle == 0) return 0;
  if (current.isSound == 1) {
    StopSound(current.handle);
    DeleteSound(current.handle);
  } else {
    HaltMusicHandle(current.handle);
    DeleteMusic(current.handle);
  }
  g_currentMusic.handle = 0;
  return 0;
}
