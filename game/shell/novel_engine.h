// The scenario engine: loads a scenario script, types its text page by page under a
// speaker name, waits for clicks, shows pictures on numbered layers, and reports through
// its state number, which the rest of the game polls (200..260: a scenario is playing;
// 260: it waits for a click). One engine exists, inside the game object.
#pragma once

#include <cstdint>

struct NovelEngine;

// A picture shared by every layer that shows the same file; freed at the end of the next
// drawing frame once its count is below 1.
struct NovelPicture {
  int32_t graph;  // -1 when loading failed
  int32_t count;
  char fileName[256];
  NovelEngine* engine;
  NovelPicture* previous;
  NovelPicture* next;
};

struct NovelLayer {
  NovelPicture* picture;
  NovelEngine* engine;
  NovelLayer* previous;  // draw-list links
  NovelLayer* next;
  int32_t left, top;
  int32_t clipWidth, clipHeight, clipLeft, clipTop;
  int32_t drawKind;  // 0 plain, 1 stretched, 3 frame
  int32_t right, bottom;
  int32_t depth;     // lower depths are drawn first
};

// A place in the script buffer or in an argument text.
struct NovelTextPosition {
  const char* buffer;
  int32_t offset;
};

constexpr int kNovelEventCount = 91;
constexpr int kNovelNameSize = 64;

struct NovelEngine {
  NovelEngine* engine;
  NovelPicture* pictures;  // circular, with a sentinel (graph -1)
  NovelLayer* drawList;    // circular, sorted by depth, with a sentinel
  int32_t state;
  int32_t count;           // page bytes used so far
  int32_t typingStart;     // ms
  int32_t lineCount;
  int32_t typingSpeed;     // ms per page byte
  int32_t scriptFile;      // 0 when none is being read
  char scriptName[256];
  NovelTextPosition reading;
  char* lines[30];
  char script[6144];
  char speakerName[33];
  char page[2048];         // lines separated by zero bytes
  int32_t waitTime;        // ms
  int32_t settings;        // 1 click ends typing, 2 click ends a wait, 4 held button types at once
  int32_t clickHoldCounter;
  int32_t nameX, nameY, textX, textY;
  char* arguments[32];
  int32_t argumentReadIndex;
  char* argumentWrite;     // into argumentArea
  int32_t argumentCount;
  char argumentArea[1024];
  NovelTextPosition typing;
  char* waitingQueue[16];  // allocated when first needed, null when empty
  int32_t lineFlag;        // 1 when the click wait came from "@l"
  const char* errorTitle;
  int32_t mode;
  NovelLayer* baseLayer;
  NovelLayer* slots[10];
  NovelLayer* waitIcon;
  int32_t eventNumber;
  uint8_t clickFlag;
  char nameTable[kNovelEventCount][kNovelNameSize];
  uint8_t eventFlags[kNovelEventCount];
};
