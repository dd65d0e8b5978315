// Sprite sets: units, enemies and bosses are drawn from pictures cut from one file per
// pose (idle, then a second and a third pose), divided into equal pictures with one row
// group per facing. A descriptor names such a file and the frame offsets the pose plays.
#pragma once

#include <cstdint>

constexpr int32_t kSpriteSetOffsetCount = 22;

struct SpriteSetDescriptor {
  const char* fileName;  // none for no pose
  int32_t xDivisions;
  int32_t yDivisions;
  // The picture of facing f and offset k is f × framesPerFacing + k.
  int32_t framesPerFacing;
  // In play order, ended by -1; the words after it are 0.
  int32_t offsets[kSpriteSetOffsetCount];
};

// A set is three descriptors: idle, then a second pose, then a third.
constexpr int32_t kPosesPerSet = 3;
constexpr int32_t kSharedSpriteSetCount = 27;
constexpr int32_t kBossSpriteSetCount = 7;
constexpr int32_t kCharaClassCount = 5;
// A class has room for six poses; the last three are empty.
constexpr int32_t kCharaPosesPerClass = 6;

// The picture a frame number names on a sheet. A sheet of one picture (the dragon's
// poses, the sleeping Dorugo) shows it for every facing and offset: the numbers that
// pick a facing on the larger sheets name no picture there.
inline int32_t PictureOnSheet(const SpriteSetDescriptor& sheet, int32_t frame) {
  return sheet.xDivisions * sheet.yDivisions == 1 ? 0 : frame;
}

// The poses of a set, in their order.
constexpr int32_t kIdlePose = 0;
constexpr int32_t kSecondPose = 1;  // the run of playable classes
constexpr int32_t kThirdPose = 2;   // the attack of classes and bosses

// The enemies' sets (0..24), the dragon (25) and one special set (26); also read by
// playable units' class when their idle picture comes back.
extern const SpriteSetDescriptor g_sharedSpriteSets[kSharedSpriteSetCount][kPosesPerSet];
// Per boss kind: Michelle 0, Alec 1, Dorugo asleep 2 and awake 3, Princess 4, Dark 5,
// Dammy 6.
extern const SpriteSetDescriptor g_bossSpriteSets[kBossSpriteSetCount][kPosesPerSet];
// Per playable class 0..4: idle, run and attack.
extern const SpriteSetDescriptor g_charaSpriteSets[kCharaClassCount][kCharaPosesPerClass];

void CopySpriteSetDescriptor(SpriteSetDescriptor& target, const SpriteSetDescriptor& source);
