/*
 * Runs the scenario engine's frames and manages its picture layers. InitNovel sets up two circular
 * lists that start as self-linked sentinels: pictures, and layers sorted by depth. Nearly every
 * later call dereferences these sentinels, so InitNovel must come first. ResetNovel and loadFile
 * fill the script buffer and set the state. Each frame, AdvanceNovel updates the click counters,
 * then RunNovel shows pending errors, lets the reader and typist advance by the clock, draws
 * layers then page text, and frees pictures whose count has dropped below 1. CreateLayer shares
 * pictures by file name, and DeleteLayer only lowers a picture's count.
 */
#include "game/shell/novel_engine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "game/shell/messages.h"
#include "game/shell/mouse.h"
#include "game/shell/novel_script.h"
#include "media/qzlib.h"

namespace {

// Milliseconds per page byte: at 10, typing 100 bytes takes about one second.
constexpr int32_t kTypingSpeed = 10;
constexpr int32_t kAllSettings = kNovelClickFinishesPage | kNovelClickEndsWait | kNovelHoldTypesAtOnce;
// Compared with clickHoldCounter, the number of frames the button has stayed down since a fresh
// press.
constexpr int32_t kHeldTypingFrames = 61;
constexpr int32_t kHeldWaitFrames = 60;
constexpr int32_t kScale = 100'000;  // layer scale units
constexpr char kWaitIconFile[] = "Img/nextpagewait.png";
constexpr int32_t kWaitIconTop = 525;
constexpr int32_t kWaitIconSize = 32;
constexpr int32_t kWaitIconDepth = 10'000'000;
// The page-wait icon sits this far from the bottom-right corner of the screen.
constexpr int32_t kWaitIconInset = 75;
constexpr plat::UINT kErrorIcon = 0x10;

// Saturates rather than wraps: 3,000,000,000 becomes INT32_MAX.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Sums and products of a layer's corner, held at the ends of 64 bits.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  // a + b can only overflow when both share a sign, so b's sign tells which end was passed.
  return __builtin_add_overflow(a, b, &sum) ? (b < 0 ? INT64_MIN : INT64_MAX) : sum;
}
int64_t SaturatingMultiply(int64_t a, int64_t b) {
  int64_t product = 0;
  // An overflowing product is negative exactly when the signs differ.
  return __builtin_mul_overflow(a, b, &product) ? ((a < 0) != (b < 0) ? INT64_MIN : INT64_MAX) : product;
}

// Unlink nulls both links and new layers start with null links, so next alone tells whether a
// layer is in the draw list.
bool IsLinked(const NovelLayer* layer) { return layer->next != nullptr; }

// Does nothing for an unlinked layer, so DeleteLayer and SetLayerDepth may call it on any layer.
void Unlink(NovelLayer* layer) {
  if (!IsLinked(layer)) return;
  layer->previous->next = layer->next;
  layer->next->previous = layer->previous;
  layer->previous = nullptr;
  layer->next = nullptr;
}

// Expects a linked, non-sentinel record and ignores its count; callers decide when it may go.
void FreePicture(NovelPicture* picture) {
  picture->previous->next = picture->next;
  picture->next->previous = picture->previous;
  if (picture->graph != -1) DeleteGraphHandle(picture->graph, 0);
  delete picture;
}

// Every layer the engine holds: the draw list, and the layers of failed pictures, which
// stand in no list but in their places only.
void FreeAllLayers(NovelEngine& engine) {
  // Twelve places: base, wait icon, then the ten slots from index 2. Linked layers are left to the
  // sweep below, so no layer is deleted twice.
  NovelLayer* held[kNovelSlotCount + 2] = {engine.baseLayer, engine.waitIcon};
  std::copy(std::begin(engine.slots), std::end(engine.slots), held + 2);
  for (NovelLayer* layer : held) {
    if (layer != nullptr && !IsLinked(layer)) delete layer;
  }
  engine.baseLayer = nullptr;
  engine.waitIcon = nullptr;
  std::fill(std::begin(engine.slots), std::end(engine.slots), nullptr);
  NovelLayer* sentinel = engine.drawList;
  if (sentinel == nullptr) return;
  // Unlinks and deletes until only the sentinel points to itself; the sentinel survives.
  while (sentinel->next != sentinel) {
    NovelLayer* layer = sentinel->next;
    Unlink(layer);
    delete layer;
  }
}

// Frees every picture whatever its count, leaving the sentinel alone in the list.
void FreeAllPictures(NovelEngine& engine) {
  NovelPicture* sentinel = engine.pictures;
  if (sentinel == nullptr) return;
  while (sentinel->next != sentinel) FreePicture(sentinel->next);
}

// Resets the write pointer to the start of argumentArea, so AppendNovelArgument again has all
// 1,024 bytes.
void ClearArguments(NovelEngine& engine) {
  std::fill(std::begin(engine.arguments), std::end(engine.arguments), nullptr);
  engine.argumentReadIndex = 0;
  engine.argumentCount = 0;
  engine.argumentWrite = engine.argumentArea;
}

// Also frees waitingQueue[0], which SetNovelFileError uses to hold an error subject.
void ClearQueue(NovelEngine& engine) {
  for (char*& name : engine.waitingQueue) {
    delete[] name;
    name = nullptr;
  }
}

// RunNovel calls this only for the three error states, so the last branch is the picture error;
// its name was copied when the load failed.
void ShowError(NovelEngine& engine) {
  std::string text;
  const char* title = "";
  if (engine.state == kNovelFileError) {
    // A state set by a script has no subject behind it.
    text = engine.waitingQueue[0] != nullptr ? engine.waitingQueue[0] : "";
    text += " をシナリオファイルとして開けません。";
    title = engine.errorTitle != nullptr ? engine.errorTitle : "";
  } else if (engine.state == kNovelEndOfFileError) {
    text = "NovelEngine:ファイル終端に到達。シナリオファイル構造に誤りがある可能性があります。";
    title = "NovelEngine.init";
  } else {
    text = std::string(engine.pictureErrorName) + " を画像ファイルとして開けません。";
    title = "NovelEngine.HTEXTURE2";
  }
  plat::MessageBox(nullptr, text.c_str(), title, kErrorIcon);
}

void DrawLayer(const NovelLayer& layer) {
  // Dereferences the picture: only linked layers, which always have one, and the checked wait icon
  // come here.
  const int graph = layer.picture->graph;
  const int left = layer.left, top = layer.top, right = layer.right, bottom = layer.bottom;
  const int cl = layer.clipLeft, ct = layer.clipTop;
  // drawKind 2 and any other value draw nothing.
  switch (layer.drawKind) {
    case 0:
      DrawGraphPart(left, top, cl, ct, layer.clipWidth, layer.clipHeight, graph, 1, 0);
      break;
    case 1:
      DrawGraphPartStretched(left, top, right, bottom, cl, ct, layer.clipWidth, layer.clipHeight, graph, 1);
      break;
    case 3: {
      // Nine parts: the corners at their own size, the edges stretched along the sides,
      // the centre over the rest.
      const int w = layer.clipWidth / 3, h = layer.clipHeight / 3;
      // Example: a 96 x 96 clip gives 32-pixel parts. For a layer from (100, 100) to (300, 200),
      // the top-right corner goes at x 268 from source x cl + 64, and the top edge stretches over
      // x 132..268.
      DrawGraphPart(left, top, cl, ct, w, h, graph, 1, 0);
      DrawGraphPart(right - w, top, cl + 2 * w, ct, w, h, graph, 1, 0);
      DrawGraphPart(left, bottom - h, cl, ct + 2 * h, w, h, graph, 1, 0);
      DrawGraphPart(right - w, bottom - h, cl + 2 * w, ct + 2 * h, w, h, graph, 1, 0);
      DrawGraphPartStretched(left + w, top, right - w, top + h, cl + w, ct, w, h, graph, 1);
      DrawGraphPartStretched(left, top + h, left + w, bottom - h, cl, ct + h, w, h, graph, 1);
      DrawGraphPartStretched(left + w, top + h, right - w, bottom - h, cl + w, ct + h, w, h, graph, 1);
      DrawGraphPartStretched(right - w, top + h, right, bottom - h, cl + 2 * w, ct + h, w, h, graph, 1);
      DrawGraphPartStretched(left + w, bottom - h, right - w, bottom, cl + w, ct + 2 * h, w, h, graph, 1);
      break;
    }
    default:
      break;
  }
}

// A string with its shadow one pixel down and right.
void DrawShadowedString(int x, int y, const char* text, uint32_t black, uint32_t white) {
  // Each string is drawn only when SelectBlendMode answers 0; the shadow goes first so the white
  // text covers it.
  if (SelectBlendMode(0, 0) == 0) DrawStringDefaultFont(x + 1, y + 1, text, black, 0);
  if (SelectBlendMode(0, 0) == 0) DrawStringDefaultFont(x, y, text, white, 0);
}

void DrawPage(const NovelEngine& engine) {
  const int size = GetDefaultFontSize();
  // One and a half font sizes: at size 16, line i sits at textY + 24 × i.
  const int lineHeight = size + size / 2;
  const uint32_t black = ComposeColorValue(0, 0, 0);
  const uint32_t white = ComposeColorValue(255, 255, 255);
  DrawShadowedString(engine.nameX, engine.nameY, engine.speakerName, black, white);
  // Each lines entry points into page, where a zero byte ends the line.
  for (int i = 0; i < engine.lineCount; ++i) {
    DrawShadowedString(engine.textX, engine.textY + i * lineHeight, engine.lines[i], black, white);
  }
}

// Hiding only moves x to 1000. Showing places the icon's corner 75 pixels in from the
// bottom-right, so an 800 x 600 screen gives (725, 525).
void PlaceWaitIcon(NovelEngine& engine, bool shown) {
  if (engine.waitIcon == nullptr) return;
  if (!shown) {
    engine.waitIcon->left = kNovelIconHiddenX;
    return;
  }
  int width = 0, height = 0;
  QueryScreenState(&width, &height, nullptr);
  engine.waitIcon->left = width - kWaitIconInset;
  engine.waitIcon->top = height - kWaitIconInset;
}

// How many page bytes should be typed by now. Example: speed 10 and 95 ms elapsed give 95 / 10 + 1
// = 10 bytes.
int32_t TypingTarget(const NovelEngine& engine, int32_t now) {
  if (engine.typingSpeed == 0) return kNovelPageFull;
  // A counter of 1 means the press began this very frame.
  if (engine.clickHoldCounter == 1 && (engine.settings & kNovelClickFinishesPage) != 0) return kNovelPageFull;
  if (engine.clickHoldCounter > kHeldTypingFrames && (engine.settings & kNovelHoldTypesAtOnce) != 0) return kNovelPageFull;
  // In 64 bits so neither the quotient nor the +1 can overflow int32. After RunNovel backdates
  // typingStart by speed × count, this yields count + 1 at once.
  const int64_t quotient = int64_t{NovelClockDiff(now, engine.typingStart)} / engine.typingSpeed + 1;
  return quotient > kNovelPageFull ? kNovelPageFull : static_cast<int32_t>(quotient);
}

}  // namespace

// Clamps to ±kNovelCoordinateLimit and logs the name and both values only when the value actually
// changed.
int32_t CutNovelCoordinate(int64_t value, const char* name) {
  const int32_t cut = static_cast<int32_t>(std::clamp<int64_t>(value, -kNovelCoordinateLimit, kNovelCoordinateLimit));
  if (cut != value) {
    MessageAndWriteLog(
        FormatMessageText("NovelEngine:%s=%lld は範囲外のため %d にしました", name, static_cast<long long>(value), cut)
            .c_str());
  }
  return cut;
}

// Signed difference on a 31-bit wrapping clock: shifting out bit 31 then shifting back
// sign-extends bit 30. Example: later 5, earlier 0x7FFFFFFB gives 0x8000000A, then 20, then 10.
int32_t NovelClockDiff(int32_t later, int32_t earlier) {
  const uint32_t difference = (static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier)) << 1;
  return static_cast<int32_t>(difference) >> 1;
}

int32_t NovelClockAdd(int32_t time, int64_t ms) {
  // Adds modulo 2^31, so the result is never negative. ms may be negative: time 100 with ms -30
  // gives 70.
  return static_cast<int32_t>((static_cast<uint32_t>(time) + static_cast<uint32_t>(ms)) & 0x7FFFFFFFu);
}

// Answers -1 when the file cannot be opened, otherwise the bytes stored. The buffer always ends
// with a zero at index 6,143 or earlier.
int32_t ReadNovelScript(NovelEngine& engine, const char* path) {
  const FileHandle file = OpenFileForRead(path, 0);
  if (file == 0) return -1;
  engine.scriptFile = file;
  char line[kNovelScriptSize];
  constexpr int32_t kLimit = kNovelScriptSize - 1;
  int32_t used = 0;
  // A read error never reaches the file's end: -1 stops the reading too.
  while (used < kLimit && IsFileAtEnd(file) == 0) {
    const int length = ReadFileLine(line, sizeof line, file);
    if (length < 0) break;
    // A line longer than the room left is cut, which can leave only the first byte of a two-byte
    // character.
    const int32_t taken = std::min(length, kLimit - used);
    std::memcpy(engine.script + used, line, static_cast<size_t>(taken));
    used += taken;
    // The LF is added only while room remains, keeping the last byte for the terminator.
    if (used < kLimit) engine.script[used++] = '\n';
  }
  engine.script[used] = 0;
  // scriptFile is cleared only when closing succeeds.
  if (FileCloseThunk(file) == 0) engine.scriptFile = 0;
  return used;
}

// The subject takes the queue's first place, allocating it when empty and overwriting any queued
// name there. State -1 makes the next RunNovel show the message.
void SetNovelFileError(NovelEngine& engine, const char* subject, const char* titleSuffix) {
  if (engine.waitingQueue[0] == nullptr) engine.waitingQueue[0] = new char[kNovelPathSize];
  CopyStringBounded(engine.waitingQueue[0], subject, kNovelPathSize);
  if (titleSuffix == nullptr) {
    engine.errorTitle = "NovelEngine.loadFile()";
  } else {
    // The title is the name with the suffix after it, in the name's own 256 bytes: the
    // name gives way, on a character boundary, where both do not fit.
    const size_t suffix = std::strlen(titleSuffix);
    const size_t keep = BoundedTextLength(engine.scriptName, sizeof engine.scriptName - suffix);
    std::memcpy(engine.scriptName + keep, titleSuffix, suffix + 1);
    engine.errorTitle = engine.scriptName;
  }
  engine.state = kNovelFileError;
}

// typingStart = now restarts the typing target at 1 byte. Entries of lines past lineCount are left
// as they were and not read.
void ClearNovelPage(NovelEngine& engine, int32_t now) {
  std::memset(engine.page, 0, sizeof engine.page);
  engine.lineCount = 0;
  engine.count = 0;
  engine.typingStart = now;
}

// Nulls the holder's place, so FreeAllLayers and later tags never meet a freed layer.
void DeleteHeldLayer(NovelLayer*& place) {
  if (place == nullptr) return;
  DeleteLayer(place);
  place = nullptr;
}

// engine.engine points to itself. Mode stays -1 until loadFile sets it.
void InitNovel(NovelEngine& engine) {
  engine.engine = &engine;
  engine.typingSpeed = kTypingSpeed;
  engine.settings = kAllSettings;
  engine.baseLayer = nullptr;
  engine.waitIcon = nullptr;
  std::fill(std::begin(engine.slots), std::end(engine.slots), nullptr);
  std::fill(std::begin(engine.waitingQueue), std::end(engine.waitingQueue), nullptr);
  engine.state = kNovelIdle;
  engine.clickHoldCounter = 0;
  NovelPicture* pictures = new NovelPicture{};
  // The sentinel's -1 graph keeps it out of every name search's success path and is never deleted
  // as a handle.
  pictures->graph = -1;
  pictures->engine = &engine;
  pictures->previous = pictures->next = pictures;
  engine.pictures = pictures;
  NovelLayer* layers = new NovelLayer{};
  layers->engine = &engine;
  // The sentinel's depth is never compared: SetLayerDepth scans from sentinel->next.
  layers->depth = INT32_MIN;
  layers->previous = layers->next = layers;
  engine.drawList = layers;
  engine.waitTime = GetMilliTime();
  engine.script[0] = 0;
  engine.reading = {engine.script, 0};
  engine.typing = {engine.script, 0};
  engine.lines[0] = engine.page;
  ClearArguments(engine);
  engine.mode = -1;
}

int32_t ResetNovel(NovelEngine& engine) {
  const int32_t now = GetMilliTime();
  // Layers go before pictures, since the sweep deletes layers without touching picture counts.
  FreeAllLayers(engine);
  FreeAllPictures(engine);
  engine.typingSpeed = kTypingSpeed;
  std::memset(engine.speakerName, 0, sizeof engine.speakerName);
  std::fill(std::begin(engine.lines), std::end(engine.lines), nullptr);
  engine.lines[0] = engine.page;
  ClearNovelPage(engine, now);
  engine.state = kNovelIdle;
  engine.clickHoldCounter = 0;
  engine.nameX = 50;
  engine.nameY = 400;
  engine.textX = 50;
  engine.textY = 430;
  // Made hidden at x 1000, with a fresh picture record since all pictures were just freed. Its
  // large depth sorts it after, and so over, ordinary layers.
  engine.waitIcon = CreateLayer(kNovelIconHiddenX, kWaitIconTop, engine, kWaitIconFile, kWaitIconSize, kWaitIconSize,
                                0, 0, kWaitIconDepth, 0, 0, 0);
  engine.waitTime = now;
  ClearArguments(engine);
  ClearQueue(engine);
  engine.scriptName[0] = 0;
  return 0;
}

// A nonzero mode resets, then loads. Mode 0 while the state is 1 or more queues the path and
// leaves the state as it was. Mode 0 otherwise loads without a reset. An empty file counts as a
// failure.
int32_t loadFile(int32_t mode, NovelEngine& engine, const char* path) {
  if (path == nullptr) path = "";
  engine.mode = mode;
  if (mode != 0) {
    ResetNovel(engine);
  } else if (engine.state >= 1) {
    // When all 16 places are taken, the name is dropped.
    for (char*& place : engine.waitingQueue) {
      if (place != nullptr) continue;
      place = new char[kNovelPathSize];
      CopyStringBounded(place, path, kNovelPathSize);
      break;
    }
    return engine.state;
  }
  CopyStringBounded(engine.scriptName, path, kNovelPathSize);
  engine.reading = {engine.script, 0};
  if (ReadNovelScript(engine, path) <= 0) {
    SetNovelFileError(engine, path, nullptr);
  } else {
    engine.state = kNovelReading;
  }
  return engine.state;
}

// Copies the text with its terminator. With 1,020 bytes used, "abcd" needs 5 bytes and is refused.
bool AppendNovelArgument(NovelEngine& engine, const char* text) {
  if (engine.argumentCount >= kNovelArgumentCount) return false;
  const size_t size = std::strlen(text) + 1;
  const size_t room = static_cast<size_t>(engine.argumentArea + sizeof engine.argumentArea - engine.argumentWrite);
  if (size > room) return false;
  std::memcpy(engine.argumentWrite, text, size);
  engine.arguments[engine.argumentCount++] = engine.argumentWrite;
  engine.argumentWrite += size;
  return true;
}

int32_t AdvanceNovel(NovelEngine& engine) {
  // clickFlag rises only on the frame the button goes down and falls on release, so a
  // clickHoldCounter of 1 marks a fresh press.
  if (g_mouse.left != 0 && g_mouse.prevLeft == 0) engine.clickFlag = 1;
  if (g_mouse.left == 0) {
    engine.clickFlag = 0;
    engine.clickHoldCounter = 0;
  } else if (engine.clickFlag != 0) {
    ++engine.clickHoldCounter;
  }
  return RunNovel(engine);
}

int32_t RunNovel(NovelEngine& engine) {
  const int32_t now = GetMilliTime();
  // Each error state shows its message once, then becomes -128; other negative states are answered
  // as they are.
  if (engine.state < 0) {
    if (engine.state == kNovelFileError || engine.state == kNovelEndOfFileError ||
        engine.state == kNovelPictureError) {
      ShowError(engine);
      engine.state = kNovelStopped;
    }
    return engine.state;
  }
  // States 0..99, idle among them, do nothing and draw nothing.
  if (engine.state < 100) return engine.state;

  // 200, or any state of 300 and more, runs the reader once waitTime has come.
  if (engine.state == kNovelReading || engine.state >= 300) {
    PlaceWaitIcon(engine, false);
    // A positive difference means waitTime is still ahead. A fresh click can only pull it to now,
    // and the reader runs from the next frame.
    if (NovelClockDiff(engine.waitTime, now) > 0) {
      if (engine.clickHoldCounter == 1 && (engine.settings & kNovelClickEndsWait) != 0) engine.waitTime = now;
    } else {
      RunNovelReader(engine, now);
    }
  } else if (engine.state == kNovelClickWait) {
    PlaceWaitIcon(engine, true);
    // Continues on a fresh press, or on each frame once the button has been held past 60 frames.
    if (engine.clickHoldCounter == 1 || engine.clickHoldCounter > kHeldWaitFrames) {
      engine.state = kNovelReading;
      PlaceWaitIcon(engine, false);
      if (engine.lineFlag != 0) {
        // "@l" keeps the page: its last line gives way to what follows, typed on from
        // where the count stands.
        if (engine.lineCount > 0) --engine.lineCount;
        engine.typingStart = NovelClockAdd(now, -int64_t{engine.typingSpeed} * engine.count);
      } else {
        ClearNovelPage(engine, now);
      }
    }
  }

  // Typing may begin in the same frame the reader started it.
  if (engine.state == kNovelTyping) {
    RunNovelTypist(engine, TypingTarget(engine, now));
  }

  // A reader that hit the script's end has made the state negative: nothing is drawn, and the
  // message comes next frame.
  if (engine.state >= 100) {
    SelectBlendMode(0, 0);
    // The list is sorted, so lower depths are drawn first and covered by higher ones.
    for (NovelLayer* layer = engine.drawList->next; layer != engine.drawList; layer = layer->next) DrawLayer(*layer);
    // Page text is drawn over all layers, only in states 200 and up.
    if (engine.state >= 200) DrawPage(engine);
    NovelPicture* sentinel = engine.pictures;
    for (NovelPicture* picture = sentinel->next; picture != sentinel;) {
      // next is taken first because FreePicture deletes the record. Records of failed loads, with
      // count 0, go here too.
      NovelPicture* next = picture->next;
      if (picture->count < 1) FreePicture(picture);
      picture = next;
    }
  }
  return engine.state;
}

void DrawNovelWaitIcon(const NovelEngine& engine) {
  const NovelLayer* icon = engine.waitIcon;
  if (icon == nullptr || icon->picture == nullptr || icon->picture->graph == -1) return;
  SelectBlendMode(0, 0);
  DrawLayer(*icon);
}

// The sentinels are deleted as well, so InitNovel must run again before any further use.
void FreeNovelResources(NovelEngine& engine) {
  FreeAllLayers(engine);
  FreeAllPictures(engine);
  ClearQueue(engine);
  delete engine.drawList;
  delete engine.pictures;
  engine.drawList = nullptr;
  engine.pictures = nullptr;
}

// Reuses a picture with the same file name, otherwise loads the name as given and then with "..\\"
// before it. A failed load leaves a count-0 record and the picture error state, and returns an
// unlinked layer with no picture that the caller still owns.
NovelLayer* CreateLayer(int32_t left, int32_t top, NovelEngine& engine, const char* fileName, int32_t clipWidth,
                        int32_t clipHeight, int32_t clipLeft, int32_t clipTop, int32_t depth, int32_t cornerMode,
                        int32_t cornerX, int64_t cornerYOrScale) {
  if (fileName == nullptr) fileName = "";
  NovelLayer* layer = new NovelLayer{};
  layer->engine = &engine;
  layer->left = left;
  layer->top = top;
  layer->clipWidth = clipWidth;
  layer->clipHeight = clipHeight;
  layer->clipLeft = clipLeft;
  layer->clipTop = clipTop;
  layer->depth = depth;

  NovelPicture* sentinel = engine.pictures;
  NovelPicture* picture = sentinel->next;
  while (picture != sentinel && std::strcmp(picture->fileName, fileName) != 0) picture = picture->next;
  if (picture != sentinel) {
    ++picture->count;
  } else {
    picture = new NovelPicture{};
    CopyStringBounded(picture->fileName, fileName, sizeof picture->fileName);
    picture->engine = &engine;
    picture->graph = LoadImageAsGraph(fileName, 0);
    if (picture->graph == -1) {
      const std::string parent = std::string("..\\") + fileName;
      picture->graph = LoadImageAsGraph(parent.c_str(), 0);
    }
    if (picture->graph == -1) {
      picture->count = 0;
      engine.state = kNovelPictureError;
      CopyStringBounded(engine.pictureErrorName, picture->fileName, sizeof engine.pictureErrorName);
    } else {
      picture->count = 1;
    }
    // New records go at the end of the picture list.
    picture->previous = sentinel->previous;
    picture->next = sentinel;
    sentinel->previous->next = picture;
    sentinel->previous = picture;
  }

  // Example of the scaled case: scale 150,000, clipWidth 200 and left 10 give whole 1 and part
  // 50,000, so 200 + 100 = 300 and right 310.
  if (cornerMode < 0) {
    layer->drawKind = 1;
    layer->right = cornerX;
    layer->bottom = ClampToInt32(cornerYOrScale);
  } else if (cornerYOrScale == 0 || cornerYOrScale == kScale) {
    layer->drawKind = 0;
    layer->right = ClampToInt32(int64_t{left} + clipWidth);
    layer->bottom = ClampToInt32(int64_t{top} + clipHeight);
  } else {
    // clip × scale / 100,000, truncated toward zero, with the scale split into its whole
    // and its part so that no product passes 64 bits; a corner that a scale puts past the
    // coordinate bound is drawn at the bound.
    layer->drawKind = 1;
    // / and % both truncate toward zero: -150,000 gives whole -1 and part -50,000.
    const int64_t whole = cornerYOrScale / kScale, part = cornerYOrScale % kScale;
    layer->right = CutNovelCoordinate(
        SaturatingAdd(left, SaturatingAdd(SaturatingMultiply(clipWidth, whole), int64_t{clipWidth} * part / kScale)),
        "right");
    layer->bottom = CutNovelCoordinate(
        SaturatingAdd(top, SaturatingAdd(SaturatingMultiply(clipHeight, whole), int64_t{clipHeight} * part / kScale)),
        "bottom");
  }

  // Only layers whose picture loaded enter the draw list.
  if (picture->graph != -1) {
    layer->picture = picture;
    SetLayerDepth(layer, depth);
  }
  return layer;
}

// Only lowers the picture's count; RunNovel frees the picture after its next drawing once the
// count is below 1.
void DeleteLayer(NovelLayer* layer) {
  if (layer == nullptr) return;
  Unlink(layer);
  if (layer->picture != nullptr) --layer->picture->count;
  delete layer;
}

// Inserts before the first layer of greater depth, so a new layer follows existing ones of equal
// depth. Example: among depths 0, 5, 5, 9, a new 5 goes before the 9. A layer without a picture
// keeps the depth but stays unlinked.
void SetLayerDepth(NovelLayer* layer, int32_t depth) {
  Unlink(layer);
  layer->depth = depth;
  if (layer->picture == nullptr) return;
  NovelLayer* sentinel = layer->engine->drawList;
  NovelLayer* after = sentinel->next;
  while (after != sentinel && after->depth <= depth) after = after->next;
  layer->next = after;
  layer->previous = after->previous;
  after->previous->next = layer;
  after->previous = layer;
}
