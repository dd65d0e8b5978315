// Standing figures: the playable characters, the bosses, the goal character and the
// humanoid enemies are one small body model (legs, torso, arms, a big head, headgear, a
// weapon) posed per picture and drawn with the kit's shapes.
//
// The field is isometric: a figure looks toward one of four diagonals (facing 0 up-right,
// 1 up-left, 2 down-right, 3 down-left), seen from behind for 0 and 1 and from the front
// for 2 and 3; the left-hand facings are the right-hand ones mirrored. Attacks aim along
// eight screen directions (the direction codes of the field).
#pragma once

#include "tools/sampledata/canvas.h"

namespace sampledata {

enum class HeadGear {
  kHair,        // plain hair
  kLongHair,    // hair down to the shoulders
  kHelm,        // a round helm with a plume
  kWizardHat,   // a wide brim and a bent cone
  kHood,        // a hood around the face
  kHornedHelm,  // a helm with two horns
  kTiara,       // long hair and a band with a gem
  kBald,        // a bald crown with a moustache
  kPig,         // a pig's head with ears and snout
  kSnake,       // a snake's head with a frill
  kLizard,      // a lizard's head with a crest
  kMask,        // a pale mask with dark eye holes
  kCrown,       // short hair and a crown
  kMoon,        // a bob of hair with a crescent ornament
};

enum class Weapon { kNone, kSword, kStaff, kDagger, kAxe, kWand, kSpear, kClub, kClaws };

struct FigureLook {
  Colour skin, hair, body, trim, legs, boots;
  Colour outline;           // the silhouette's outline
  Colour eye = Rgb(0x1C1830);
  Colour metal = Rgb(0xD8DEE8), wood = Rgb(0x8A5A32), accent = Rgb(0xFFD860);
  HeadGear head = HeadGear::kHair;
  Weapon weapon = Weapon::kNone;
  bool shield = false, cape = false, robe = false;
  float build = 1.0f;       // width of the torso
  bool glowingEyes = false; // bosses and masks
};

enum class Pose { kIdle, kHit, kRun, kAttack, kCast, kSleep };

struct FigureFrame {
  int width = 32, height = 48;
  float scale = 1.0f;     // 1 for a 32 x 48 figure
  float footY = 32.0f;    // the foot point's row (the cell's centre)
  bool smooth = false;    // smoothed edges for large drawings
  bool shadow = true;
};

// One picture of the figure. `facing` is 0..3; `direction` the attack's direction code
// 0..7 (only for kAttack and kCast); `frame` the picture's number within its pose (run
// 0..3, attack 0..7).
Canvas DrawFigure(const FigureLook& look, const FigureFrame& frame, int facing, Pose pose, int step = 0,
                  int direction = 0);

// The screen direction of a direction code: 0 up-right, 1 up-left, 2 down-right,
// 3 down-left, 4 down, 5 up, 6 left, 7 right.
void DirectionVector(int direction, float* dx, float* dy);
// The facing 0..3 that shows a direction code.
int FacingOfDirectionCode(int direction);

}  // namespace sampledata
