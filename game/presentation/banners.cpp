/*
 * Puts turn, victory and game-over banners, stage-goal icons, rising damage digits, item pick-ups
 * and pop-ups on screen. Each one registers its picture in the image table, appends an Animation
 * to the overlay list (the goal icon goes to the static list), queues motion commands on it, and
 * re-sorts the list by depth because the new entry was appended at the end. Banners and rising
 * pictures finish with an end motion. The victory banner has none, so it stays after fading in.
 */
#include "game/presentation/banners.h"

#include <iterator>
#include <string>

#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/motion_queue.h"
#include "game/shell/image_table.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kBannerPictureKind = 12;
constexpr int32_t kBannerFrames = 5;
// Layer 11 at depth 2: the turn-indicator sign that a click dismisses.
constexpr int32_t kBannerDepth = 2;
constexpr int32_t kFadeFrames = 129;
constexpr int32_t kGameOverHold = 100;
constexpr int32_t kCrossFrames = 15;
constexpr int32_t kCentreHold = 15;
constexpr int32_t kBannerRise = 50;  // the fading banners stand above the centre

constexpr int32_t kNumberDepth = 1;
constexpr int32_t kNumberLayer = 10;
constexpr int32_t kEffectPictureKind = 13;
constexpr int32_t kDigitsIndex = 26;
constexpr int32_t kPopUpIndex = 27;
constexpr int32_t kItemPictureKind = 7;
constexpr int32_t kItemPickUpIndexStep = 20;
constexpr int32_t kFirstItemId = 100;
constexpr int32_t kItemLayer = 11;
// Numbers, items and pop-ups start this far above their cell and rise a little more.
constexpr int32_t kRiseStart = 30;
constexpr int32_t kRise = 10;
constexpr int32_t kRiseFrames = 10;
constexpr int32_t kRiseHold = 100;

constexpr int32_t kGoalCell = 14;
constexpr int32_t kGoalIconLayer = 10;

// The stage-goal icons by map number: the effect entry, or none.
constexpr int32_t kNoGoalIcon = -1;
// One entry for each map number 0..22; numbers outside that range get no icon.
constexpr int32_t kGoalIcons[] = {
    kNoGoalIcon, kNoGoalIcon, kNoGoalIcon, 34, 35, 29,  // maps 0..5
    kNoGoalIcon, 34,          35,          30, kNoGoalIcon, 34,  // 6..11
    35,          31,          kNoGoalIcon, 34, 35, 29,  // 12..17
    33,          32,          30,          32, 35,  // 18..22
};

void AddPlaceholderJob(Animation& animation) { animation.jobs.push_back(AnimationJob{0, 0, 0, {}}); }

// Rises from where it stands, holds, and goes.
void QueueRise(Animation& animation) {
  // Rises kRise pixels over kRiseFrames frames, keeping its x.
  QueueMotionMove(animation, 0, kRiseFrames, animation.x, animation.y - kRise);
  QueueMotionWait(animation, kRiseHold);
  QueueMotionEnd(animation);
  AddPlaceholderJob(animation);
}

// Width of one digit: the record's cell width when the sheet is cut into pictures, else the width
// of its first graph, or 0 when the key has no record.
int32_t DigitWidth(ImageRecordPosition record) {
  if (record == g_imageTable.end()) return 0;
  if (record->pictureCount > 0) return record->cellWidth;
  int width = 0;
  QueryGraphExtent(GetImageHandle(record, 0), &width, nullptr);
  return width;
}

}  // namespace

void ShowBanner(int32_t kind) {
  const bool gameOver = kind == kBannerGameOver;
  if (gameOver) {
    RegisterImage("UI/gameover.png", 1, 1, kBannerPictureKind, -1, -1);
  } else {
    RegisterImage("turn_indication.png", 1, kBannerFrames, kBannerPictureKind, -1, -1);
  }
  // The turn sheet has kBannerFrames pictures, so a turn banner's kind picks its frame directly.
  // The game-over image has one picture.
  const int32_t frame = gameOver ? 0 : kind;
  g_overlayList->push_back(ConstructAnimation(kBannerDepth, kBannerLayer, kBannerPictureKind, frame, -1, -1, -1, -1));
  Animation& banner = g_overlayList->back();
  int screenWidth = 0, screenHeight = 0;
  QueryScreenState(&screenWidth, &screenHeight, nullptr);
  if (kind == kBannerVictory || gameOver) {
    // A looping animation never holds the animation gate (see HoldsGate), so the fading banner
    // does not stop menus and turns.
    banner.looping = 1;
    banner.x = screenWidth / 2;
    banner.y = screenHeight / 2 - kBannerRise;
    banner.brightness = 0;
    QueueMotionFade(banner, kFadeFrames, 0, 255);
    if (gameOver) {
      QueueMotionWait(banner, kGameOverHold);
      QueueMotionEnd(banner);
    }
  } else {
    // In from the right edge, a pause in the centre, out past the left edge.
    banner.looping = 0;
    // Draw puts the left edge at x - width/2, so the banner starts just past the right edge. For
    // example, with a screen 640 wide and a banner 200 wide, x is 740 and the left edge is at 640.
    // The exit target -(width/2) puts its right edge at 0.
    banner.x = screenWidth + banner.width / 2;
    banner.y = screenHeight / 2;
    QueueMotionMove(banner, 0, kCrossFrames, screenWidth / 2, screenHeight / 2);
    QueueMotionWait(banner, kCentreHold);
    QueueMotionMove(banner, 0, kCrossFrames, -(banner.width / 2), screenHeight / 2);
    QueueMotionEnd(banner);
  }
  AddPlaceholderJob(banner);
  SortAnimationList(*g_overlayList);
}

void ShowStageGoalBanner(int32_t mapNumber) {
  uint8_t found = 0;
  // The found flag keeps a missing icon from raising the error message and setting the error flag.
  const AnimationPosition old = FindCellSprite(*g_staticList, kGoalIconLayer, kGoalCell, kGoalCell, &found);
  if (found) EraseAnimation(*g_staticList, old);
  // The old icon is removed even when the map number has no entry.
  if (mapNumber < 0 || mapNumber >= static_cast<int32_t>(std::size(kGoalIcons))) return;
  const int32_t effect = kGoalIcons[mapNumber];
  if (effect != kNoGoalIcon) SpawnEffect(effect, *g_staticList, kGoalCell, kGoalCell);
}

void ShowDamageNumber(int32_t value, int32_t column, int32_t row) {
  // Negative damage shows as 0.
  const int64_t shown = value < 0 ? 0 : value;
  const ImageRecordPosition record = RegisterImage("effect/num.png", 10, 2, kEffectPictureKind, kDigitsIndex, -1);
  const int32_t width = DigitWidth(record);
  // The digits after the first, and the place value of the first.
  int32_t places = 0;
  int64_t power = 1;
  // For 345, power ends at 100 and places at 2. For 0, the loop does not run and one digit is
  // shown.
  while (shown / power >= 10) {
    power *= 10;
    ++places;
  }
  // Centres the row of digits on the cell. With width 16 and three digits, the offsets are -16, 0
  // and 16.
  int32_t offset = -(width / 2) * places;
  const SpriteSetDescriptor& digits = g_effectTable[kDigitsIndex].sheet;
  for (; power >= 1; power /= 10) {
    const int32_t digit = static_cast<int32_t>(shown / power % 10);
    g_overlayList->push_back(
        ConstructAnimation(kNumberDepth, kNumberLayer, kEffectPictureKind, digit, kDigitsIndex, -1, column, row));
    Animation& number = g_overlayList->back();
    // The offset also shifts any queued move, but none is queued yet.
    OffsetAnimation(number, offset, -kRiseStart);
    number.repeatCount = 1;
    number.sequencePosition = 0;
    number.looping = 0;
    number.blocking = 1;
    // The digit once for every entry of the digits' own sequence.
    for (int32_t i = 0; i < kSpriteSetOffsetCount && digits.offsets[i] != -1; ++i) {
      number.frameSequence.push_back(digit);
    }
    QueueRise(number);
    offset += width;
  }
  SortAnimationList(*g_overlayList);
}

void ShowItemPickUp(int32_t itemId, int32_t column, int32_t row) {
  uint8_t found = 0;
  const ImageRecordPosition item = FindImageRecord(kItemPictureKind, itemId, -1, &found);
  if (!found) return;
  const int32_t index = itemId + kItemPickUpIndexStep;
  // Copies the name before registering the item's pick-up record in the same table.
  const std::string fileName = *item->fileName;
  RegisterImage(fileName.c_str(), item->xDivisions, item->yDivisions, kItemPictureKind, index, -1);
  // Item ids count from kFirstItemId, so item 103 shows frame 3 of the record at index 123.
  g_overlayList->push_back(
      ConstructAnimation(kNumberDepth, kItemLayer, kItemPictureKind, itemId - kFirstItemId, index, -1, column, row));
  Animation& picture = g_overlayList->back();
  picture.y -= kRiseStart;
  picture.repeatCount = 1;
  QueueRise(picture);
  SortAnimationList(*g_overlayList);
}

void ShowPopUp(int32_t kind, int32_t column, int32_t row) {
  RegisterImage("effect/pop_up.png", 1, 8, kEffectPictureKind, kPopUpIndex, kind);
  g_overlayList->push_back(
      ConstructAnimation(kNumberDepth, kNumberLayer, kEffectPictureKind, kind, kPopUpIndex, kind, column, row));
  Animation& popUp = g_overlayList->back();
  popUp.y -= kRiseStart;
  popUp.repeatCount = 1;
  // Looping and not blocking, so the pop-up never holds the animation gate.
  popUp.looping = 1;
  popUp.blocking = 0;
  // The kind is used as both the frame and the record's variant, so each kind has its own key.
  popUp.frameSequence.assign(1, kind);
  QueueRise(popUp);
  SortAnimationList(*g_overlayList);
}
