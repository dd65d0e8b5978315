// Sprites and animations: everything shown on the field and in the overlays is an
// Animation held by value in one of the game's three animation lists. An Animation names
// its picture by an image-table key and a frame, may stand on a map cell, and carries a
// queue of motion commands, a list of jobs and a frame sequence.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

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
  int32_t alpha = 255;       // 255 draws without blending
  int32_t brightness = 255;  // 255 unchanged; b draws with the bright colour (b, b, b)
  int32_t width = -1;
  int32_t height = -1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t depth = 0;         // lists keep ascending depth; a larger depth is drawn later
  uint8_t visible = 1;
};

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
