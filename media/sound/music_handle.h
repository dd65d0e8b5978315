// Music handles: MIDI pieces played through the MIDI output device (midi_out.h), with an
// end notification to the main window. The library keeps their table, the device's
// state and one implicit current music, and calls in from its message pump, its window
// procedure and its end. The game plays all its music as stream sounds, and the library
// has no operation that loads MIDI music: the table stays empty unless a test fills it
// (AddMusicHandle), and these calls find nothing to do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/platform/midi_out.h"

// A music handle: type bits 0x40000000, an 11-bit check number in bits 16-26 and the
// slot in bits 0-15.
inline constexpr int kMusicHandleType = 0x40000000;
inline constexpr int kMaxMusicHandles = 256;

struct MusicHandleRecord {
  int32_t checkNumber;
  int32_t playing;
  int32_t seenPlaying;
  void* midiData;  // tracked
  size_t midiSize;
};

struct MusicHandleTable {
  MusicHandleRecord* slots[kMaxMusicHandles];
  int32_t usedCount;
  int32_t highWater;     // one past the highest used slot; kMaxMusicHandles: search from 0
  int32_t checkCounter;  // 0..2047, then 0 again
};

// The MIDI device's state.
struct MciMusicState {
  plat::MidiDeviceId deviceId;
  int32_t loop;
  int32_t playing;
  int32_t tempFileWritten;  // a temporary MIDI file was written for the device
  char tempFilePath[260];   // CP932, Windows form
};

// The music the library ends at its end: a sound handle (isSound 1) or a music handle.
struct CurrentMusic {
  int32_t handle;  // 0 none
  int32_t isSound;
};

extern MusicHandleTable g_musicHandles;
extern MciMusicState g_mciMusic;
extern CurrentMusic g_currentMusic;

inline int MakeMusicHandle(int checkNumber, int slot) { return ((checkNumber | 0x4000) << 16) | slot; }
// The record of a live handle; null for a bad one.
MusicHandleRecord* LookupMusicHandle(int handle);

// A record holding a copy of the MIDI data, under the sound table's slot and check
// rules; the new handle, or -1. No operation of the library loads music: tests use this.
int AddMusicHandle(const void* midi, size_t size);

// The device's playing flag; -1 for a bad handle or while the sound system is not started.
int IsMusicPlaying(int handle);
// The message pump's hook: nothing to poll for MIDI music; 0 (-1 while the sound system
// is not started).
int UpdateMusicPlayState();
// The end notification: a looping piece plays again from its start, else a playing one
// is stopped. 0.
int HandleMciMusicNotify();
// Stops the music; 0, -1 for a bad handle.
int HaltMusicHandle(int handle);
// Frees the handle; 0, -1 for a bad handle.
int DeleteMusic(int handle);
// Deletes every music handle; 0 (-1 while the sound system is not started).
int DeleteAllMusic();
// Stops and deletes the current music; 0.
int EndCurrentMusic();
