// The sound system's globals, shared by the start and end, the buffers of the sound
// handles, the stream sounds and the sound thread.
//
// The sound lock guards the stream records and the stream-sound list; the sound thread
// and the main thread take it alike, and it is recursive per thread. Under it a caller
// may call into the sound device, whose mixer mutex comes second; the device's output
// never takes the sound lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "media/core/utils.h"
#include "media/platform/sound_device.h"
#include "media/platform/sync.h"
#include "media/platform/thread.h"

struct SoundSystemState {
  plat::SoundDevice* device;   // null while the sound system is not started
  plat::SoundBuffer* primary;
  plat::SoundBuffer* silence;  // plays looping while the system runs; null when it could not be made
  ListNode streamHead;         // the stream-sound list: key the handle, data the record
  ListNode streamTail;
  uint32_t threadId;
};

extern SoundSystemState g_sound;
extern plat::CriticalSection g_soundLock;
extern int g_soundLoadMode;
extern int g_oggSampleWidth;  // bytes per decoded Ogg Vorbis sample

// The sound thread's stop word: the end writes 1, the thread answers 2 as it leaves.
inline constexpr int kSoundThreadRun = 0;
inline constexpr int kSoundThreadStopRequested = 1;
inline constexpr int kSoundThreadStopped = 2;
extern std::atomic<int> g_soundThreadStop;

uint32_t SoundThreadProc(void* parameter);
// One pass of the sound thread, with the sound lock held: UpdateStreamSound for every
// stream in the list that is active. Returns how many were updated.
int UpdateActiveStreamSounds();
// Passes the sound thread has made since the library started.
uint64_t GetSoundThreadPassCount();
// Tests: every pass of the sound thread lasts `ms` at least (0: as its work takes), spent
// busy under the sound lock, as a pass that decodes much is.
void SetSoundThreadPassTimeForTest(uint32_t ms);
// Tests: the sound thread calls `hook` on its way to the sound lock, before each pass (its
// 30 ms wait has ended, the stop was not asked for): a hook that waits holds it there.
// Null: none.
void SetSoundThreadBeforeLockHookForTest(void (*hook)());
// Logs one sound device; goes on listing.
bool EnumSoundDeviceCallback(const char* description, const char* module, void* context);

// Of the sound handles, the stream sounds and the music, which the start and end and the
// thread call.
int UpdateStreamSound(int handle);
int DeleteAllSounds();
int DeleteAllMusic();
