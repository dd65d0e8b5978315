#include "game/presentation/motion_queue.h"

#include <algorithm>
#include <iterator>

#include "game/presentation/sprite_sets.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"

namespace {

constexpr int32_t kNotUsed = -1;
constexpr int32_t kFadeAlpha = 0;
constexpr int32_t kFadeBrightness = 1;
// A frame-sequence entry: the sequence starts again from here.
constexpr int32_t kSequenceLoopMark = -3;
constexpr int32_t kJobWalk = 1;
// The looping figures and units play their sequence this many more times.
constexpr int32_t kFigureLoopRepeats = 255;
constexpr int32_t kUnitPictureKind = 2;
constexpr int32_t kEnemyPictureKind = 3;
constexpr int32_t kBossPictureKind = 11;

// The turn indicator: the first four pictures of the banner picture, on the banner layer
// at depth 2.
constexpr int32_t kBannerPictureKind = 12;
constexpr int32_t kTurnIndicatorDepth = 2;
constexpr int32_t kTurnIndicatorLastFrame = 3;
constexpr char kTurnIndicatorFile[] = "turn_indication.png";

int32_t TruncatedQuotient(int64_t dividend, int64_t divisor) {
  return static_cast<int32_t>(dividend / divisor);
}

bool IsTurnIndicator(const Animation& animation) {
  if (animation.layer != kBannerLayer || animation.depth != kTurnIndicatorDepth) return false;
  if (animation.frame < 0 || animation.frame > kTurnIndicatorLastFrame) return false;
  uint8_t found = 0;
  const ImageRecordPosition record = FindImageRecord(kBannerPictureKind, -1, -1, &found);
  return found && record->fileName && *record->fileName == kTurnIndicatorFile;
}

// Layers whose figures play their frame sequence; the others ignore it.
bool PlaysSequence(int32_t layer) {
  switch (layer) {
    case 3: case 4: case 5: case 7: case 8: case 9: case 10:
      return true;
    default:
      return false;
  }
}

// Enemies, bosses and units: their sequence loops for good, and they return to the idle
// picture when it is over.
bool IsFigureLayer(int32_t layer) { return layer == 7 || layer == 8 || layer == 9; }

// The idle picture of the facing; a picture kind without a sprite set keeps its last frame.
void ReturnToIdle(Animation& animation) {
  const SpriteSetDescriptor* idle = nullptr;
  if (animation.pictureKind == kUnitPictureKind || animation.pictureKind == kEnemyPictureKind) {
    if (animation.pictureIndex < 0 || animation.pictureIndex >= kSharedSpriteSetCount) return;
    idle = &g_sharedSpriteSets[animation.pictureIndex][0];
  } else if (animation.pictureKind == kBossPictureKind) {
    // An attacking boss shows the set after its own.
    animation.pictureIndex -= 1;
    if (animation.pictureIndex < 0 || animation.pictureIndex >= kBossSpriteSetCount) return;
    idle = &g_bossSpriteSets[animation.pictureIndex][0];
  } else {
    return;
  }
  animation.frame = PictureOnSheet(*idle, FacingOfDirection(animation.facing) * idle->framesPerFacing);
  animation.variant = 0;
}

void StepFrameSequence(Animation& animation) {
  std::vector<int32_t>& sequence = animation.frameSequence;
  bool over = animation.sequencePosition >= sequence.size();
  if (!over) {
    animation.frame = sequence[animation.sequencePosition];
    animation.sequencePosition += 1;
    if (animation.sequencePosition >= sequence.size()) {
      if (animation.repeatCount > 0) {
        animation.repeatCount -= 1;
        animation.sequencePosition = 0;
      } else {
        over = true;
      }
    } else if (sequence[animation.sequencePosition] == kSequenceLoopMark) {
      animation.looping = 1;
      animation.sequencePosition = 0;
      if (IsFigureLayer(animation.layer)) animation.repeatCount = kFigureLoopRepeats;
    }
  }
  if (over || animation.repeatCount <= 0) {
    sequence.clear();
    if (IsFigureLayer(animation.layer)) ReturnToIdle(animation);
  }
}

std::list<AnimationJob>::iterator FirstWalk(Animation& animation) {
  return std::find_if(animation.jobs.begin(), animation.jobs.end(),
                      [](const AnimationJob& job) { return job.kind == kJobWalk; });
}

}  // namespace

void QueueMotionMove(Animation& animation, int32_t cellsCrossed, int32_t frames, int32_t targetX, int32_t targetY) {
  // Fewer frames than cells plus one leave no frames per cell: such a move crosses no
  // boundary the step can see.
  const int64_t cells = int64_t{cellsCrossed} + 1;
  const int32_t framesPerCell = cells != 0 ? TruncatedQuotient(frames, cells) : 0;
  animation.motions.push_back(
      {kMotionMove, animation.x, animation.y, targetX, targetY, std::max(frames - 1, 1), framesPerCell});
}

void QueueMotionFade(Animation& animation, int32_t frames, int32_t startValue, int32_t targetValue) {
  // A fade of no frames lands on its target in its one step, whatever the step.
  const int32_t step = frames != 0 ? TruncatedQuotient(int64_t{targetValue} - startValue, frames) : 0;
  animation.motions.push_back(
      {kMotionFade, kFadeBrightness, targetValue, step, startValue, std::max(frames - 1, 1), kNotUsed});
}

void QueueMotionWait(Animation& animation, int32_t frames) {
  animation.motions.push_back({kMotionWait, -1, -1, -1, kNotUsed, frames - 1, kNotUsed});
}

void QueueMotionEnd(Animation& animation) {
  animation.motions.push_back({kMotionEnd, -1, -1, -1, kNotUsed, 0, kNotUsed});
}

int32_t StepMotion(Animation& animation) {
  animation.stepWord = 0;
  if (animation.motions.empty()) return 0;
  MotionRecord& motion = animation.motions.front();
  int32_t boundary = 0;
  switch (motion.type) {
    case kMotionMove:
      if (motion.framesLeft > 0) {
        // The remaining distance over the remaining frames: the last step lands exactly.
        const int32_t dx = TruncatedQuotient(int64_t{motion.word3} - animation.x, motion.framesLeft);
        const int32_t dy = TruncatedQuotient(int64_t{motion.word4} - animation.y, motion.framesLeft);
        motion.framesLeft -= 1;
        animation.x += dx;
        animation.y += dy;
        if (motion.framesPerCell != 0 && motion.framesLeft != 0 && motion.framesLeft % motion.framesPerCell == 0) {
          boundary = 1;
        }
      }
      if (motion.framesLeft <= 0) {
        animation.x = motion.word3;
        animation.y = motion.word4;
      }
      break;
    case kMotionFade: {
      int32_t& value = motion.word1 == kFadeAlpha ? animation.alpha : animation.brightness;
      if (motion.word4 != -1) {
        value = motion.word4;
        motion.word4 = -1;
      }
      if (motion.framesLeft > 0) {
        value += motion.word3;
        motion.framesLeft -= 1;
      }
      if (motion.framesLeft <= 0) value = motion.word2;
      break;
    }
    case kMotionWait:
      motion.framesLeft -= 1;
      break;
    default:
      break;
  }
  if (motion.framesLeft <= 0) {
    animation.stepWord |= motion.type;
    animation.motions.pop_front();
  }
  return boundary;
}

int32_t StepAnimation(Animation& animation) {
  // A fresh click dismisses the turn indicator even while it still moves.
  if (LeftButtonPressedNow() && IsTurnIndicator(animation)) {
    animation.finished = 1;
    return kStepFinished;
  }
  if (animation.delay > 0) {
    animation.delay -= 1;
    return kStepIdle;
  }
  int32_t result = kStepIdle;
  if (!animation.frameSequence.empty() && PlaysSequence(animation.layer)) {
    StepFrameSequence(animation);
    result = animation.looping ? kStepIdle : kStepBusy;
  }
  if (animation.motions.empty()) return result;

  result = animation.looping ? kStepIdle : kStepBusy;
  if (StepMotion(animation) == 1) {
    const auto walk = FirstWalk(animation);
    if (walk != animation.jobs.end() && !walk->cells.empty()) {
      const CellPair cell = walk->cells.front();
      walk->cells.pop_front();
      animation.column = cell.column;
      animation.row = cell.row;
      animation.depth = CellDepth(kUnitLayer, cell.column, cell.row);
      result = kStepMoved;
    }
  }
  const int32_t ended = animation.stepWord;
  if (ended & kMotionMove) {
    result = kStepMoved;
    if (animation.pictureKind == kUnitPictureKind) {
      // A playable unit's walk is over: it lets the gate open.
      const auto walk = FirstWalk(animation);
      if (walk != animation.jobs.end()) animation.jobs.erase(walk);
      animation.blocking = 0;
    }
  }
  if ((ended & kMotionWait) && !animation.jobs.empty()) animation.jobs.pop_back();
  if (ended & kMotionEnd) {
    animation.finished = 1;
    result = kStepFinished;
  }
  if (ended & kMotionRelease) animation.blocking = 0;
  return result;
}
