// The game's music and sound effects: 38 effects loaded once and played on request, and
// one piece of music at a time, each in a sound slot of the game object's list. Game code
// asks for effect 1000 + n by setting request byte n; the slot update at the start of
// every frame plays the requests, steps the fades and drops finished music.
#pragma once

#include <cstdint>

struct Game;
struct SoundSlot;

constexpr int32_t kFirstSoundEffect = 1001;
constexpr int32_t kLastSoundEffect = 1038;
constexpr int32_t kSilence = 15;  // the music index that plays nothing

// Set once the effects are loaded: they load once per run.
extern uint8_t g_soundEffectsLoaded;

void LoadSoundEffects(Game& game);
void UpdateSoundSlots(Game& game);
// Replaces the music with music 0..14, or with silence (15).
void SetBgm(Game& game, int32_t index);
// The music of a map 1..22; any other map keeps the music playing.
void SelectMapBgm(Game& game, int32_t map);
// Deletes the slot's sound and unlinks and frees the slot.
void DeleteSoundSlot(SoundSlot* slot);
