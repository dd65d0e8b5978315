#include "game/presentation/animation_list.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/presentation/motion_queue.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"

namespace {

constexpr int32_t kMarkerColour = 3;       // light yellow
constexpr int32_t kAttackedColour = 4;     // pink
constexpr int32_t kAttackedHoldFrames = 30;
constexpr int32_t kDimBrightness = 100;
// The free picture: the stage background (kind 10, index 1), behind everything.
constexpr int32_t kFreePictureKind = 10;
constexpr int32_t kFreePictureIndex = 1;
constexpr int32_t kFreePictureDepth = -1;
// The field list moves once per this many ticks of the play clock (50 ms).
constexpr int64_t kFieldStepTicks = 5;
// Up to this many animations shallower than the one before them, a list is sorted by
// moving each back to its place.
constexpr size_t kFewDescents = 32;

constexpr char kNoSpriteText[] = "指定したセルのレイヤにはスプライトが無いよ";
constexpr char kDeleteErrorText[] = "DeleteAnimation:スプライト削除エラー";

void ReleasePictureKey(const Animation& animation) {
  RemoveImageKey(animation.pictureKind, animation.pictureIndex, animation.variant);
}

bool IsMarkerPictureKind(int32_t kind) { return kind == 1 || kind == 4 || kind == 6; }

// A blocking animation that does not loop keeps the gate closed.
bool HoldsGate(const Animation& animation) { return animation.blocking && !animation.looping; }

AnimationPosition FindFrom(AnimationList& list, AnimationPosition from, const Animation& key) {
  return std::find_if(from, list.end(), [&](const Animation& listed) { return MatchesAnimationKey(key, listed); });
}

AnimationPosition SearchCell(AnimationList& list, int32_t layer, int32_t column, int32_t row, uint8_t* found,
                             AnimationPosition from) {
  const AnimationPosition hit = FindFrom(list, from, MakeAnimationKey(layer, column, row));
  if (hit != list.end()) {
    if (found != nullptr) *found = 1;
    return hit;
  }
  if (found != nullptr) {
    *found = 0;
  } else {
    ShowMessage(layer, 255, kNoSpriteText);
    g_errorFlag = 1;
  }
  return list.begin();
}

}  // namespace

void AddAnimationAtCell(int32_t markerKind, int32_t column, int32_t row) {
  Animation marker = ConstructCellAnimation(CellDepth(kCellMarkerLayer, column, row), column, row);
  marker.pictureIndex = kMarkerColour;
  marker.variant = markerKind;
  g_fieldList->push_back(std::move(marker));
  SortAnimationList(*g_fieldList);
}

void MarkCellAndHoldSprites(int32_t column, int32_t row) {
  AddAnimationAtCell(kMarkerAttacked, column, row);
  uint8_t found = 0;
  AnimationPosition marker = FindCellSprite(*g_fieldList, kCellMarkerLayer, column, row, &found);
  while (found) {
    if (marker->variant == kMarkerAttacked) {
      marker->blocking = 1;
      marker->pictureIndex = kAttackedColour;
      QueueMotionWait(*marker, kAttackedHoldFrames);
      QueueMotionEnd(*marker);
      // The end of the wait takes this job off again.
      marker->jobs.push_back(AnimationJob{0, 0, 0, {}});
    }
    marker = FindCellMarker(column, row, &found, std::next(marker));
  }
}

void PlaceCellPicture(int32_t layer, int32_t pictureKind, int32_t frame, int32_t pictureIndex, uint8_t dim,
                      int32_t column, int32_t row) {
  const int32_t depth = CellDepth(layer, column, row);
  uint8_t found = 0;
  const ImageRecordPosition record = FindImageRecord(pictureKind, pictureIndex, -1, &found);
  if (found) {
    record->indexKeys.push_back(pictureIndex);
    record->variantKeys.push_back(-1);
  }
  Animation picture = ConstructAnimation(depth, layer, pictureKind, frame, pictureIndex, -1, column, row);
  picture.visible = 1;
  if (dim) picture.brightness = kDimBrightness;
  g_fieldList->push_back(std::move(picture));
}

void AddPictureAnimationAt(AnimationList& list, int32_t x, int32_t y) {
  Animation picture =
      ConstructAnimation(kFreePictureDepth, 0, kFreePictureKind, 0, kFreePictureIndex, -1, -1, -1);
  picture.x = x;
  picture.y = y;
  list.push_back(std::move(picture));
}

AnimationPosition FindCellSprite(AnimationList& list, int32_t layer, int32_t column, int32_t row, uint8_t* found,
                                 std::optional<AnimationPosition> start) {
  return SearchCell(list, layer, column, row, found, start.value_or(list.begin()));
}

AnimationPosition FindCellMarker(int32_t column, int32_t row, uint8_t* found, AnimationPosition start) {
  return SearchCell(*g_fieldList, kCellMarkerLayer, column, row, found, start);
}

AnimationPosition FindAnimationAtCell(AnimationList& list, int32_t x, int32_t y) {
  Animation key = MakeAnimationKey(0, -1, -1);
  key.x = x;
  key.y = y;
  return FindFrom(list, list.begin(), key);
}

bool EraseAnimation(AnimationList& list, AnimationPosition position) {
  if (position == list.end()) return false;
  ReleasePictureKey(*position);
  list.erase(position);
  return true;
}

bool DeleteAnimation(const Animation& key, AnimationList& list) {
  const AnimationPosition position = FindFrom(list, list.begin(), key);
  if (position == list.end()) {
    ShowMessage(key.blocking, 255, kDeleteErrorText);
    return false;
  }
  return EraseAnimation(list, position);
}

void RemoveFinishedAnimations(AnimationList& list) {
  for (AnimationPosition it = list.begin(); it != list.end();) {
    if (it->finished) {
      ReleasePictureKey(*it);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

void ClearAnimationList(AnimationList& list) {
  while (!list.empty()) EraseAnimation(list, list.begin());
}

void RemoveCellMarkers() {
  AnimationList& list = *g_fieldList;
  for (AnimationPosition it = list.begin(); it != list.end();) {
    const AnimationPosition next = std::next(it);
    if (it->layer == kCellMarkerLayer) EraseAnimation(list, it);
    it = next;
  }
}

void SortAnimationList(AnimationList& list) {
  // A list is re-sorted after every field step in which something walked, and is then
  // nearly in order. The order is found on the depths held together, insertion-sorted
  // while few are out of place (a map's pictures as placed are merge-sorted), and only
  // the nodes out of place are relinked.
  std::vector<std::pair<int32_t, AnimationPosition>> order;
  order.reserve(list.size());
  size_t descents = 0;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!order.empty() && it->depth < order.back().first) ++descents;
    order.emplace_back(it->depth, it);
  }
  if (descents == 0) return;
  if (descents > kFewDescents) {
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  } else {
    // Each entry goes behind the last one before it that is not deeper, after its equals.
    for (size_t i = 1; i < order.size(); ++i) {
      if (order[i].first >= order[i - 1].first) continue;
      const auto entry = order[i];
      size_t place = i;
      while (place > 0 && order[place - 1].first > entry.first) {
        order[place] = order[place - 1];
        --place;
      }
      order[place] = entry;
    }
  }
  AnimationPosition cursor = list.begin();
  for (const auto& [depth, position] : order) {
    if (position == cursor) {
      ++cursor;
    } else {
      list.splice(cursor, list, position);
    }
  }
}

void SetMarkerAlpha(int32_t value) {
  for (Animation& animation : *g_fieldList) {
    if (IsMarkerPictureKind(animation.pictureKind)) animation.alpha = value;
  }
}

int32_t StepAnimations() {
  AnimationList& field = *g_fieldList;
  AnimationList& overlay = *g_overlayList;
  int32_t fieldPart = kGateIdle;
  // The difference is taken whole: the clock's wrap to 0 keeps the field stepping.
  if (std::llabs(int64_t{g_fieldStepStamp} - g_playClock) >= kFieldStepTicks) {
    g_fieldStepStamp = g_playClock;
    fieldPart = kGateIdleStepped;
    bool remove = false, sort = false;
    for (Animation& animation : field) {
      switch (StepAnimation(animation)) {
        case kStepFinished:
          remove = true;
          break;
        case kStepBusy:
          fieldPart = kGateBusy;
          break;
        case kStepMoved:
          fieldPart = kGateBusy;
          sort = true;
          break;
        default:
          break;
      }
    }
    if (remove) RemoveFinishedAnimations(field);
    if (sort) SortAnimationList(field);
  } else if (std::any_of(field.begin(), field.end(), HoldsGate)) {
    // Between field steps a blocking animation keeps the gate closed.
    fieldPart = 0;
  }

  int32_t overlayPart = kGateIdleStepped;
  bool remove = false;
  for (Animation& animation : overlay) {
    switch (StepAnimation(animation)) {
      case kStepFinished:
        remove = true;
        break;
      case kStepBusy:
        // The last running overlay animation decides; a blocking one does not hold the
        // gate here.
        overlayPart = HoldsGate(animation) ? kGateIdleStepped : kGateBusy;
        break;
      default:
        break;
    }
  }
  if (remove) RemoveFinishedAnimations(overlay);

  if (fieldPart == 0 || fieldPart == kGateBusy || overlayPart == kGateBusy) return kGateBusy;
  if (fieldPart == kGateIdleStepped && overlayPart == kGateIdleStepped) return kGateIdleStepped;
  return kGateIdle;
}
