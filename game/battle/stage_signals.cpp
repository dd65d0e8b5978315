/*
 * Turns a sound effect id into a flag in the frame's sound request slots, and ORs bits into the
 * stage monitor's request word when a monitor exists.
 */
#include "game/battle/stage_signals.h"

#include "game/shell/game.h"
#include "game/shell/monitor.h"

namespace {

constexpr int32_t kFirstSoundEffect = 1000;

}  // namespace

void RequestSoundEffect(int32_t effectId) {
  const int32_t n = effectId - kFirstSoundEffect;
  if (n < 0 || n >= kSoundRequestCount) return;
  g_game.soundRequests[n] = 1;
}

void RaiseMonitorBits(int32_t bits) {
  if (g_game.stage.monitor != nullptr) g_game.stage.monitor->requestBits |= bits;
}
