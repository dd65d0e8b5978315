// The motion queue and the animation step: every movement, fade, pause and removal of an
// Animation is told ahead as queued motion commands, and its picture changes through a
// frame sequence; one step advances both. A step is one frame on the overlay list and one
// play-clock step on the field list.
#pragma once

#include <cstdint>

#include "game/presentation/animation.h"

// What a step reports to the list code.
constexpr int32_t kStepFinished = -1;  // the list takes the animation off
constexpr int32_t kStepIdle = 0;       // idle, or looping for ever
constexpr int32_t kStepBusy = 1;
constexpr int32_t kStepMoved = 2;      // busy, and its depth may have changed: re-sort

// A move over `frames` frames crossing `cellsCrossed` cell boundaries on the way.
void QueueMotionMove(Animation& animation, int32_t cellsCrossed, int32_t frames, int32_t targetX, int32_t targetY);
// Always a brightness fade.
void QueueMotionFade(Animation& animation, int32_t frames, int32_t startValue, int32_t targetValue);
void QueueMotionWait(Animation& animation, int32_t frames);
void QueueMotionEnd(Animation& animation);

// Runs the front command for one step: 1 when a move reaches a cell boundary, else 0.
int32_t StepMotion(Animation& animation);
// One step of the whole animation: kStepFinished, kStepIdle, kStepBusy or kStepMoved.
int32_t StepAnimation(Animation& animation);
