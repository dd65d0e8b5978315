// Sound slots: the game never plays a sound handle directly. Each loaded music track and
// sound effect sits in a slot that binds the handle to the game's volume settings and
// adds a twenty-step fade in and fade out and a resume-after-fade flag. The slots form
// one circular list with a sentinel, owned by the game object.
#pragma once

#include <cstdint>

struct Game;

constexpr int32_t kSoundEffectSlot = 1;  // plays once in the background
constexpr int32_t kMusicSlot = 3;        // loops
constexpr int32_t kSentinelSlot = -1;
constexpr int32_t kFadeSteps = 20;

struct SoundSlot {
  int32_t handle = -1;  // -1 when nothing is loaded
  int32_t kind = 0;     // picks the volume setting and is the play type
  Game* owner = nullptr;
  SoundSlot* previous = nullptr;
  SoundSlot* next = nullptr;
  // 0 no fade; -19..-1 fading in; 20 down to 2 fading out; 1 once a fade-out has ended.
  int32_t fadeCounter = 0;
  uint8_t removeWhenDone = 0;
  uint8_t resume = 0;  // the next play continues where a fade-out stopped the sound
  int32_t id = 0;      // 1001..1038 for effects, the music index for music
};

void PlaySoundSlot(SoundSlot* slot);
// One step of a fade per call; the volume setting is read at every step.
void FadeInSound(SoundSlot* slot);
void FadeOutSound(SoundSlot* slot);
void SetSoundSlotLoopPos(int32_t position, SoundSlot* slot);
void ReportVolumeError();
