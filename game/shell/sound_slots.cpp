/*
 * Advances a slot's fade one step per call, each step setting the volume to some twentieths of the
 * slot's current effect or music setting. A fade-in starts playback at 1/20 and climbs. A fade-out
 * falls to 1/20, then stops the sound and sets resume so that the next PlaySoundSlot continues
 * instead of restarting.
 */
#include "game/shell/sound_slots.h"

#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "media/qzlib.h"

namespace {

int32_t VolumeSetting(const SoundSlot& slot) {
  return slot.kind == kSoundEffectSlot ? slot.owner->seVolume : slot.owner->bgmVolume;
}

// Twentieths of the setting, truncated toward zero.
void SetVolumeStep(SoundSlot& slot, int32_t twentieths) {
  if (slot.handle == -1) {
    ReportVolumeError();
    return;
  }
  // Integer division truncates: a setting of 255 at step 19 gives 255*19/20 = 242.
  SetSoundVolume(VolumeSetting(slot) * twentieths / kFadeSteps, slot.handle);
}

}  // namespace

void ReportVolumeError() { LogAndShowText("error:SetVolume"); }

void PlaySoundSlot(SoundSlot* slot) {
  if (slot == nullptr) return;
  if (slot->handle == -1 || PlaySoundHandle(slot->handle, slot->kind, slot->resume == 0 ? 1 : 0) == -1) {
    LogAndShowText("error:Play");
  }
  slot->resume = 0;
}

void FadeInSound(SoundSlot* slot) {
  if (slot->fadeCounter == 0) {
    slot->fadeCounter = 1 - kFadeSteps;
    SetVolumeStep(*slot, 1);
    PlaySoundSlot(slot);
  } else if (slot->fadeCounter == -1) {
    slot->fadeCounter = 0;
  } else {
    slot->fadeCounter += 1;
    SetVolumeStep(*slot, slot->fadeCounter + kFadeSteps);
  }
}

void FadeOutSound(SoundSlot* slot) {
  if (slot->fadeCounter == 0) {
    slot->fadeCounter = kFadeSteps;
    // A fade-out takes 20 calls: this one sets 19/20, the next 18 go from 18/20 down to 1/20, and
    // the call that finds 2 stops the sound.
    SetVolumeStep(*slot, kFadeSteps - 1);
  } else if (slot->fadeCounter > 2) {
    const int32_t old = slot->fadeCounter;
    slot->fadeCounter -= 1;
    SetVolumeStep(*slot, old - 2);
  } else if (slot->fadeCounter >= 1) {
    slot->fadeCounter = 1;
    slot->resume = 1;
    if (slot->handle != -1) StopSound(slot->handle);
  }
}

void SetSoundSlotLoopPos(int32_t position, SoundSlot* slot) {
  if (slot->handle != -1) {
    if (SetSoundLoopPosition(position, slot->handle) == -1) ShowMessage(1, 255, "error:SetLoopPos");
  } else {
    ShowMessage(position, 255, "error:SetLoopPos");
  }
}
