/*
 * Keeps the game's sounds in a ring of sound slots, doubly linked and headed by the sentinel that
 * ConstructGame makes. LoadSoundEffects adds the effect slots once, and SetBgm swaps the one music
 * slot that game.musicSlot points at. Each frame UpdateSoundSlots turns request bytes into plays,
 * steps the fades, resets slots whose fade has ended and deletes finished slots. DeleteSoundSlot
 * is the only path that unlinks a slot, so it keeps game.soundSlots and game.musicSlot pointing at
 * live slots.
 */
#include "game/shell/game_sound.h"

#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/sound_slots.h"
#include "media/qzlib.h"

uint8_t g_soundEffectsLoaded = 0;

namespace {

// loopPosition is handed to SetSoundSlotLoopPos when the music starts.
struct Music {
  const char* file;
  int32_t loopPosition;  // in samples
};

// One backslash at each separator of a music name.
constexpr Music kMusic[kSilence] = {
    {"sound\\BGM\\interval.ogg", 88917},
    {"sound\\BGM\\hoshinokiseki.ogg", 3686131},
    {"sound\\BGM\\eikyu.ogg", 1064774},
    {"sound\\BGM\\dungeon.ogg", 338},
    {"sound\\BGM\\ousen.ogg", 116110},
    {"sound\\BGM\\rinkai.ogg", 529973},
    {"sound\\BGM\\kikai_no_bousou.ogg", 412465},
    {"sound\\BGM\\shoot_it.ogg", 41064},
    {"sound\\BGM\\zangai.ogg", 56035},
    {"sound\\BGM\\hanran.ogg", 66148},
    {"sound\\BGM\\revolt.ogg", 202174},
    {"sound\\BGM\\eikyu.ogg", 1064774},
    {"sound\\BGM\\hisyou.ogg", 599028},
    {"sound\\BGM\\prayer.ogg", 0},
    {"sound\\BGM\\cooking.ogg", 1076},
};

// The music of maps 1..22.
constexpr int32_t kMapMusic[kMapCount] = {2, 3, 4, 5, 10, 6, 7, 3, 10, 4, 8, 5, 10, 3, 6, 9, 10, 12, 10, 10, 10, kSilence};

// The effect names hold two backslashes at each separator, as their format gives them.
constexpr char kEffectNameFormat[] = "sound\\\\SE\\\\%02d.ogg";

// Links the slot at the end of the game's list.
void AppendSoundSlot(Game& game, SoundSlot* slot) {
  // In an empty ring the slot links to itself and becomes the head.
  SoundSlot* head = game.soundSlots;
  if (head == nullptr) {
    slot->previous = slot;
    slot->next = slot;
    game.soundSlots = slot;
    return;
  }
  // Inserting just before the head puts the slot at the end of the ring.
  slot->previous = head->previous;
  slot->next = head;
  head->previous->next = slot;
  head->previous = slot;
}

// The caller sets the handle; removeWhenDone starts at 1 on every new slot.
SoundSlot* NewSlot(Game& game, int32_t kind, int32_t id) {
  SoundSlot* slot = new SoundSlot;
  slot->kind = kind;
  slot->owner = &game;
  slot->removeWhenDone = 1;
  slot->id = id;
  return slot;
}

// Walks every slot once, the sentinel first; `visit` may delete the slot it is given.
template <typename Visit>
void ForEachSlot(Game& game, Visit visit) {
  SoundSlot* head = game.soundSlots;
  if (head == nullptr) return;
  SoundSlot* slot = head;
  bool last;
  do {
    // Both the next slot and the end test are read before visit, so visit may delete the slot in
    // hand, the head included.
    SoundSlot* next = slot->next;
    last = next == head;
    visit(slot);
    slot = next;
  } while (!last);
}

}  // namespace

void LoadSoundEffects(Game& game) {
  if (g_soundEffectsLoaded) return;
  g_soundEffectsLoaded = 1;
  // Ids 1001..1038 give file numbers 01..38; for example, id 1007 formats 7 as "07".
  for (int32_t id = kFirstSoundEffect; id <= kLastSoundEffect; ++id) {
    const std::string name = FormatMessageText(kEffectNameFormat, id - 1000);
    SoundSlot* slot = NewSlot(game, kSoundEffectSlot, id);
    SetSoundLoadMode(0);
    slot->handle = LoadSoundFile(name.c_str(), 3, -1);
    SetSoundVolume(game.seVolume, slot->handle);
    AppendSoundSlot(game, slot);
  }
}

void UpdateSoundSlots(Game& game) {
  // Byte n looks for effect id 1000 + n, so only bytes 1..38 can match a loaded effect; any other
  // set byte is cleared without a sound.
  for (int n = kSoundRequestCount - 1; n >= 0; --n) {
    if (!game.soundRequests[n]) continue;
    game.soundRequests[n] = 0;
    SoundSlot* effect = nullptr;
    ForEachSlot(game, [&](SoundSlot* slot) {
      // Only the first matching slot is played.
      if (effect == nullptr && slot->kind == kSoundEffectSlot && slot->id == 1000 + n) effect = slot;
    });
    if (effect != nullptr) PlaySoundSlot(effect);
  }
  ForEachSlot(game, [](SoundSlot* slot) {
    // A positive counter fades the slot out and a negative one fades it in.
    if (slot->fadeCounter > 0) {
      FadeOutSound(slot);
    } else if (slot->fadeCounter < 0) {
      FadeInSound(slot);
    }
  });
  ForEachSlot(game, [&](SoundSlot* slot) {
    // A fade that has reached 1 stops the sound, marks the slot to resume and puts back the volume
    // of its kind.
    if (slot->fadeCounter != 1) return;
    slot->resume = 1;
    if (slot->handle != -1) StopSound(slot->handle);
    slot->fadeCounter = 0;
    if (slot->kind == kSentinelSlot) return;
    if (slot->handle == -1) {
      ReportVolumeError();
      return;
    }
    SetSoundVolume(slot->kind == kMusicSlot ? game.bgmVolume : game.seVolume, slot->handle);
  });
  ForEachSlot(game, [](SoundSlot* slot) {
    if (!slot->removeWhenDone) return;
    // Effects stay for reuse, and so do slots still playing or marked to resume; music that ended
    // on its own is deleted, which also clears game.musicSlot.
    if (IsSoundPlaying(slot->handle) == 1 || slot->kind == kSoundEffectSlot || slot->resume) return;
    DeleteSoundSlot(slot);
  });
}

// The old music is deleted first, so an index outside 0..14, such as 15, leaves silence.
void SetBgm(Game& game, int32_t index) {
  if (game.musicSlot != nullptr) {
    DeleteSoundSlot(game.musicSlot);
    game.musicSlot = nullptr;
  }
  if (index < 0 || index >= kSilence) return;
  const Music& music = kMusic[index];
  SoundSlot* slot = NewSlot(game, kMusicSlot, index);
  SetSoundLoadMode(2);
  slot->handle = LoadSoundFile(music.file, 3, -1);
  SetSoundVolume(game.bgmVolume, slot->handle);
  AppendSoundSlot(game, slot);
  game.musicSlot = slot;
  // Even with a failed load the slot stays linked and is played with handle -1.
  if (slot->handle == -1) {
    // The scene dispatcher ends the program at the next frame.
    game.scene = -2;
    ShowMessage(index, 255, "error:SetBgm");
    ShowMessage(255, 255, music.file);
  }
  SetSoundSlotLoopPos(music.loopPosition, slot);
  PlaySoundSlot(slot);
  slot->removeWhenDone = 1;
}

void SelectMapBgm(Game& game, int32_t map) {
  if (map < 1 || map > kMapCount) return;
  // For example, map 5 gives kMapMusic[4] = 10, revolt.ogg, and map 22 gives silence.
  SetBgm(game, kMapMusic[map - 1]);
}

void DeleteSoundSlot(SoundSlot* slot) {
  if (slot->handle != -1) DeleteSound(slot->handle);
  Game* owner = slot->owner;
  // A slot linked only to itself was the last one, so the list becomes empty.
  if (slot->next == slot) {
    owner->soundSlots = nullptr;
  } else {
    slot->previous->next = slot->next;
    slot->next->previous = slot->previous;
    // If the head itself goes, the next slot becomes the head.
    if (owner->soundSlots == slot) owner->soundSlots = slot->next;
  }
  // Music that ended on its own goes with its slot: the game no longer points at it.
  if (owner->musicSlot == slot) owner->musicSlot = nullptr;
  delete slot;
}
