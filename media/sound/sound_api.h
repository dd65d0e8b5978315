// Sound handles: what the game and the movie player call to load, play, stop, query,
// change and delete sounds.
//
// A sound is plain (its whole PCM in memory, copied into 1 to 10 buffers played in turn,
// so that it can overlap itself) or a stream (one ring refilled by the sound thread,
// stream_sound.h). The load mode chooses: 0 decodes the whole file (a sound of 181 s or
// more streams all the same), 2 streams from the file image kept in memory, 3 streams
// from the file while it plays.
//
// Every operation answers -1 for a bad handle and while the sound system is not started.
// Volumes are the game's 0..255, kept in 1/100 dB (0 full, -10000 silence).
//
//   SetSoundLoadMode(2);
//   int music = LoadSoundFile("sound\\BGM\\title.ogg", 3, -1);
//   SetSoundLoopPosition(88917, music);     // in samples: loops back there for ever
//   SetSoundVolume(200, music);
//   PlaySoundHandle(music, kSoundPlayLoop, 1);
#pragma once

#include <cstddef>

// Play types of PlaySoundHandle.
inline constexpr int kSoundPlayWait = 0;  // returns once the sound has ended
inline constexpr int kSoundPlayBack = 1;  // plays in the background, once
inline constexpr int kSoundPlayLoop = 3;  // plays in the background, looping

// A new handle, or the handle given (-1 for none) again when its slot is empty; -1 when
// the table is full, memory runs out, or the given handle's slot is out of range.
int AddSoundHandle(int handle);
// 0..3 (1 is stored as 0); -1 for any other mode, which changes nothing.
int SetSoundLoadMode(int mode);
int GetSoundLoadMode();
// In the current load mode; copies (1..10, more count as 10) matter for plain sounds.
// `shareHandle` (-1 none): a stream plays through that stream's ring when the formats
// match. The new handle or -1.
int LoadSoundFile(const char* fileName, int copies, int shareHandle);
// As LoadSoundFile, from a file image in memory (the caller keeps it); more than 10
// copies: -1. A plain `shareHandle` gives a second set of copies of that sound.
int LoadSoundFromMemory(const void* data, size_t size, int copies, int shareHandle);
// Plays the next copy (or the stream). With `topPosition` 0 a copy that still plays is
// left alone, and one that does not resumes where the copy played last stands; with 1
// it starts from the top. Play type 0 returns once the sound has ended or the program
// is asked to end.
int PlaySoundHandle(int handle, int playType, int topPosition);
// Stops every copy (a stream keeps its place for a play with topPosition 0).
int StopSound(int handle);
// 1 while any copy, or the stream's ring for this handle, plays; else 0.
int IsSoundPlaying(int handle);
// 0..255 (more counts as 255; 0 and below are silence), for every copy and later plays.
int SetSoundVolume(int volume, int handle);
// Where a looping play resumes after the end, in samples (-1 clears). A plain sound
// becomes a stream under the same handle. -1 at or past the sound's length, below -1,
// or for a stream made of several files.
int SetSoundLoopPosition(int position, int handle);
// Deletes the handle. A stream whose ring others still share is deleted with the last
// of them.
int DeleteSound(int handle);
int DeleteAllSounds();
int GetSoundLengthSamples(int handle);
int GetSoundLengthMs(int handle);
// Plain: the play cursor of the copy played last; stream: the time played so far, which
// goes back to the loop position as the loop comes round.
int GetSoundPlayPositionMs(int handle);
