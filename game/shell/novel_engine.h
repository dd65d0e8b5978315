// The scenario engine: loads a scenario script, types its text page by page under a
// speaker name, waits for clicks, shows pictures on numbered layers, and reports through
// its state number, which the rest of the game polls (200..260: a scenario is playing;
// 260: it waits for a click). One engine exists, inside the game object.
//
// Only layers, pictures and queued script names are allocated; every other buffer is a
// field of the engine. The script language its readers run is in novel_script.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <type_traits>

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
  // Null for a layer whose picture failed to load: such a layer draws nothing, stands in
  // no draw list and never touches the picture again.
  NovelPicture* picture;
  NovelEngine* engine;
  NovelLayer* previous;  // draw-list links; null while the layer is in no list
  NovelLayer* next;
  int32_t left, top;
  int32_t clipWidth, clipHeight, clipLeft, clipTop;
  int32_t drawKind;  // 0 plain, 1 stretched, 3 frame
  int32_t right, bottom;
  int32_t depth;     // lower depths are drawn first
};

// A place in the script buffer or in an argument text. Kept as a buffer and an offset so
// that the typist knows when it types an argument, and where the script resumes.
struct NovelTextPosition {
  const char* buffer;
  int32_t offset;
};

constexpr int kNovelEventCount = 91;
constexpr int kNovelNameSize = 64;
constexpr int kNovelScriptSize = 6144;
constexpr int kNovelPageSize = 2048;
constexpr int kNovelLineSlots = 30;
constexpr int kNovelSpeakerSize = 32;
constexpr int kNovelArgumentCount = 32;
constexpr int kNovelArgumentAreaSize = 1024;
constexpr int kNovelQueueSize = 16;
constexpr int kNovelSlotCount = 10;
constexpr int kNovelPathSize = 256;

// States the game reads.
constexpr int32_t kNovelIdle = 0;
constexpr int32_t kNovelReading = 200;
constexpr int32_t kNovelTyping = 250;
constexpr int32_t kNovelClickWait = 260;
constexpr int32_t kNovelFileError = -1;
constexpr int32_t kNovelEndOfFileError = -2;
constexpr int32_t kNovelPictureError = -11;
constexpr int32_t kNovelStopped = -128;
constexpr int32_t kNovelFinished = -255;

// Settings bits: a fresh click finishes the page's typing; a fresh click ends a wait; a
// button held more than 61 frames types at once.
constexpr int32_t kNovelClickFinishesPage = 1;
constexpr int32_t kNovelClickEndsWait = 2;
constexpr int32_t kNovelHoldTypesAtOnce = 4;

// The page-wait icon's x while it is hidden.
constexpr int32_t kNovelIconHiddenX = 1000;

struct NovelEngine {
  NovelEngine* engine;
  NovelPicture* pictures;  // circular, with a sentinel (graph -1)
  NovelLayer* drawList;    // circular, sorted by depth, with a sentinel
  int32_t state;
  int32_t count;           // page bytes used so far
  int32_t typingStart;     // ms
  int32_t lineCount;
  int32_t typingSpeed;     // ms per page byte
  uintptr_t scriptFile;    // the file being read, 0 otherwise
  char scriptName[kNovelPathSize];
  NovelTextPosition reading;
  char* lines[kNovelLineSlots];
  char script[kNovelScriptSize];
  char speakerName[kNovelSpeakerSize + 1];
  char page[kNovelPageSize];  // lines separated by zero bytes
  int32_t waitTime;        // ms
  int32_t settings;        // kNovelClickFinishesPage | kNovelClickEndsWait | kNovelHoldTypesAtOnce
  int32_t clickHoldCounter;
  int32_t nameX, nameY, textX, textY;
  char* arguments[kNovelArgumentCount];
  int32_t argumentReadIndex;
  char* argumentWrite;     // into argumentArea
  int32_t argumentCount;
  char argumentArea[kNovelArgumentAreaSize];
  NovelTextPosition typing;
  char* waitingQueue[kNovelQueueSize];  // allocated when first needed, null when empty
  int32_t lineFlag;        // 1 when the click wait came from "@l"
  const char* errorTitle;
  int32_t mode;
  NovelLayer* baseLayer;
  NovelLayer* slots[kNovelSlotCount];
  NovelLayer* waitIcon;
  int32_t eventNumber;
  uint8_t clickFlag;
  char nameTable[kNovelEventCount][kNovelNameSize];
  uint8_t eventFlags[kNovelEventCount];
  // The name of the picture behind a pending picture error; the record itself may be
  // freed before the message goes out.
  char pictureErrorName[kNovelPathSize];
};

// Construction: speed 10, settings 7, empty lists, state 0; no page-wait icon yet.
void InitNovel(NovelEngine& engine);
// Empties layers, pictures, page, arguments and queue and makes the page-wait icon. 0.
int32_t ResetNovel(NovelEngine& engine);
// Starts the script (mode other than 0: after a reset), or, with mode 0 while a script
// runs, queues it. Answers the state.
int32_t loadFile(int32_t mode, NovelEngine& engine, const char* path);
// One frame: the click state from the game's mouse record, then RunNovel.
int32_t AdvanceNovel(NovelEngine& engine);
int32_t RunNovel(NovelEngine& engine);
// Draws the page-wait icon where it stands (off the screen unless a page waits for a
// click), as a frame of the engine draws it; nothing when its picture did not load.
void DrawNovelWaitIcon(const NovelEngine& engine);
// At game end: every layer and picture freed.
void FreeNovelResources(NovelEngine& engine);

// The layer operations of the picture tags. cornerMode below 0 makes a stretched layer
// to the corner (cornerX, cornerYOrScale); otherwise cornerYOrScale is the scale in
// units of 1/100,000, 0 and 100,000 drawing plainly.
NovelLayer* CreateLayer(int32_t left, int32_t top, NovelEngine& engine, const char* fileName, int32_t clipWidth,
                        int32_t clipHeight, int32_t clipLeft, int32_t clipTop, int32_t depth, int32_t cornerMode,
                        int32_t cornerX, int64_t cornerYOrScale);
void DeleteLayer(NovelLayer* layer);
void SetLayerDepth(NovelLayer* layer, int32_t depth);

// Appends one argument text; false when the table or the text area has no room for it.
bool AppendNovelArgument(NovelEngine& engine, const char* text);

// Appends one argument per letter of `types`: "c" a character, "s" a text, any other
// letter an integer in signed decimal. Arguments beyond the 32 places or the 1,024-byte
// text area are not stored. Answers the argument count.
template <typename... Values>
int32_t SetNovelArgs(NovelEngine& engine, const char* types, Values... values) {
  const char* letter = types;
  auto append = [&](auto value) {
    if (letter == nullptr || *letter == 0) return;
    const char kind = *letter++;
    using Value = decltype(value);
    if constexpr (std::is_convertible_v<Value, const char*>) {
      const char* text = value;
      AppendNovelArgument(engine, text != nullptr ? text : "");
    } else {
      static_assert(std::is_integral_v<Value> || std::is_enum_v<Value>, "arguments are texts or integers");
      char text[24];
      if (kind == 'c') {
        text[0] = static_cast<char>(value);
        text[1] = 0;
      } else {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
      }
      AppendNovelArgument(engine, text);
    }
  };
  (append(values), ...);
  return engine.argumentCount;
}
