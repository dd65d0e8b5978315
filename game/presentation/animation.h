// Sprites and animations: everything shown on the field and in the overlays is an
// Animation held by value in one of the game's three animation lists. An Animation names
// its picture by an image-table key and a frame, may stand on a map cell, and carries a
// queue of motion commands, a list of jobs and a frame sequence.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

// The motion types; an animation's step word is the OR of those that finished in its
// last step.
constexpr int32_t kMotionWait = 1;
constexpr int32_t kMotionFade = 2;
constexpr int32_t kMotionMove = 8;
constexpr int32_t kMotionEnd = 16;
constexpr int32_t kMotionRelease = 32;

// One motion command: seven words whose meaning depends on the type (8 move, 2 fade,
// 1 wait, 16 end, 32 release).
struct MotionRecord {
  int32_t type;
  int32_t word1;          // move: start x; fade: selector (0 alpha, 1 brightness)
  int32_t word2;          // move: start y; fade: target value
  int32_t word3;          // move: target x; fade: step per frame
  int32_t word4;          // move: target y; fade: start value, -1 once applied
  int32_t framesLeft;
  int32_t framesPerCell;  // move only
};

struct CellPair {
  int32_t column;
  int32_t row;
};

// A job of an Animation: kind 1 walks the queued cells, front first.
struct AnimationJob {
  int32_t tag;
  int32_t kind;
  int32_t extra;
  std::deque<CellPair> cells;
};

// A picture placed on the screen at its bottom-centre anchor.
struct Sprite {
  Sprite() = default;
  Sprite(const Sprite&) = default;
  Sprite(Sprite&&) = default;
  Sprite& operator=(const Sprite&) = default;
  Sprite& operator=(Sprite&&) = default;
  virtual ~Sprite() = default;

  // Draws the graph with its bottom centre at (x, y), under the sprite's alpha and
  // brightness; nothing while hidden or for the graph -1.
  virtual void Draw(int32_t graph) const;

  int32_t alpha = 255;       // 255 draws without blending
  int32_t brightness = 255;  // 255 unchanged; b draws with the bright colour (b, b, b)
  int32_t width = -1;
  int32_t height = -1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t depth = 0;         // lists keep ascending depth; a larger depth is drawn later
  uint8_t visible = 1;
};

// An Animation draws as the sprite it is; copies are deep (queues, jobs and sequence).
struct Animation : Sprite {
  std::list<MotionRecord> motions;  // front = the running command
  int32_t stepWord = 0;
  int32_t pictureKind = 0;
  int32_t frame = 0;
  int32_t pictureIndex = 0;  // a cell marker's colour index
  int32_t variant = -1;      // a cell marker's kind
  int32_t column = -1;
  int32_t row = -1;
  uint8_t finished = 0;
  uint32_t delay = 0;
  uint8_t blocking = 0;
  int32_t facing = 0;
  int32_t layer = 0;
  std::list<AnimationJob> jobs;
  uint8_t looping = 0;
  uint32_t sequencePosition = 0;
  int32_t repeatCount = 0;
  std::vector<int32_t> frameSequence;  // -3 marks where the sequence starts again
};

// Layers with a meaning of their own.
constexpr int32_t kCellMarkerLayer = 6;
constexpr int32_t kUnitLayer = 9;
constexpr int32_t kBannerLayer = 11;
// A layer that only serves the depth formula.
constexpr int32_t kDepthColumnLayer = 12;

// The picture kind of cell markers and search keys: no image record and no alpha switch
// uses it, so releasing a marker's key and the marker opacity pass them by.
constexpr int32_t kNoPictureKind = -1;

Animation ConstructAnimation(int32_t depth, int32_t layer, int32_t pictureKind, int32_t frame, int32_t pictureIndex,
                             int32_t variant, int32_t column, int32_t row);
// A cell marker (layer 6) on the cell; its colour index and marker kind are set by the
// caller.
Animation ConstructCellAnimation(int32_t depth, int32_t column, int32_t row);
// A search key only: never drawn or listed.
Animation MakeAnimationKey(int32_t layer, int32_t column, int32_t row);

// Moves the animation and every move it has queued by (dx, dy), so that a running move
// still heads for the same cell.
void OffsetAnimation(Animation& animation, int32_t dx, int32_t dy);
// A key on a cell matches a listed animation of the same layer and cell; a free key
// (column and row -1) one of the same layer at the same depth or at the same point.
bool MatchesAnimationKey(const Animation& key, const Animation& listed);
// The draw depth of a layer on a cell: every cell of a column lies deeper than every cell
// of a column to its right, and within a column the depth grows with the row.
int32_t CellDepth(int32_t layer, int32_t column, int32_t row);
// The direction code 0..7 from one cell to another, the default for the same cell.
int32_t DirectionBetweenCells(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow,
                              int32_t defaultCode);
// The facing 0..3 of a direction code; codes above 7 come back unchanged.
int32_t FacingOfDirection(int32_t code);
void ClearAnimationQueues(Animation& animation);
