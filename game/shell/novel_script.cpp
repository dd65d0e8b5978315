// The scenario script language: the reader and the typist, two byte-table machines over
// the engine's script buffer, and the tags the reader carries out.
//
// Every step that takes the byte after the current one first looks at it: no rule steps
// over the 0 that ends the buffer (a script cut at its 6,143rd byte may end in the first
// byte of a character) or an argument text.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/shell/novel_script.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kShownLines = 29;  // lines an LF opens on one page
constexpr int32_t kScale = 100'000;

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSingle(uint8_t b) { return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF); }
bool IsStray(uint8_t b) { return !IsLead(b) && !IsSingle(b); }

uint8_t At(const char* buffer, int32_t offset) { return static_cast<uint8_t>(buffer[offset]); }

// Past the next LF, or onto the 0 that ends the text.
int32_t SkipLine(const char* buffer, int32_t offset) {
  while (buffer[offset] != 0 && buffer[offset] != '\n') ++offset;
  return buffer[offset] == '\n' ? offset + 1 : offset;
}

// The bytes at the offset begin with the text (compared byte by byte, so that a shorter
// buffer ends the comparison at its 0).
bool StartsWith(const char* buffer, int32_t offset, const char* text) {
  for (; *text != 0; ++text, ++offset) {
    if (buffer[offset] != *text) return false;
  }
  return true;
}

// --- attributes ---------------------------------------------------------------------

// The offset where the attribute's value starts, or -1 when the line has none. A name
// counts only right after a space, so "top" is never found inside "cliptop"; the value
// starts one byte after the name, whatever that byte is.
int32_t FindAttribute(const char* buffer, int32_t from, const char* name) {
  for (int32_t i = from; buffer[i] != 0 && buffer[i] != '\n'; ++i) {
    if (buffer[i] != ' ' || !StartsWith(buffer, i + 1, name)) continue;
    const int32_t after = i + 1 + static_cast<int32_t>(std::strlen(name));
    return buffer[after] == 0 || buffer[after] == '\n' ? after : after + 1;
  }
  return -1;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }
bool EndsBareValue(char c) { return c == ' ' || c == '\n' || c == '\r' || c == 0; }

struct IntAttribute {
  bool present;
  int32_t value;
};

// A bare value of at most 11 characters read as the C library reads a decimal integer,
// kept within 32 bits; a quoted or missing one reads as 0.
IntAttribute ReadInt(const char* buffer, int32_t from, const char* name) {
  const int32_t at = FindAttribute(buffer, from, name);
  if (at < 0) return {false, 0};
  if (IsQuote(buffer[at])) return {true, 0};
  char digits[12];
  int32_t n = 0;
  while (n < 11 && !EndsBareValue(buffer[at + n])) {
    digits[n] = buffer[at + n];
    ++n;
  }
  digits[n] = 0;
  const long long value = std::strtoll(digits, nullptr, 10);
  return {true, static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX))};
}

// At most 255 bytes of the value, bare or without its quotes. A quoted value ends at the
// next quote of its kind that no backslash stands before; without one it runs to the
// end of the line and keeps its opening quote.
bool ReadText(const char* buffer, int32_t from, const char* name, std::string& out) {
  const int32_t at = FindAttribute(buffer, from, name);
  if (at < 0) return false;
  int32_t start = at, end = at;
  if (IsQuote(buffer[at])) {
    const char quote = buffer[at];
    end = at + 1;
    while (buffer[end] != 0 && buffer[end] != '\n' && !(buffer[end] == quote && buffer[end - 1] != '\\')) ++end;
    if (buffer[end] == quote) start = at + 1;
  } else {
    while (!EndsBareValue(buffer[end])) ++end;
  }
  out.assign(buffer + start, static_cast<size_t>(std::min(end - start, int32_t{255})));
  return true;
}

// --- tags ---------------------------------------------------------------------------

enum class Next { kGoOn, kEndStep };

struct TagCall {
  NovelEngine& engine;
  int32_t now;
  int32_t attributes;  // where the attribute search starts: right after the two letters
  int32_t tailEnd;     // right after the compared tail
};

// The reading position past the tag's line.
Next SkipTagLine(TagCall& call, Next next) {
  call.engine.reading.offset = SkipLine(call.engine.script, call.attributes);
  return next;
}

IntAttribute Int(const TagCall& call, const char* name) { return ReadInt(call.engine.script, call.attributes, name); }

// A position or a size on the screen or in a picture: cut to the engine's coordinate
// bound, so that no sum the drawing makes of it leaves an int.
IntAttribute Coordinate(const TagCall& call, const char* name) {
  IntAttribute value = Int(call, name);
  if (value.present) value.value = CutNovelCoordinate(value.value, name);
  return value;
}
bool Text(const TagCall& call, const char* name, std::string& out) {
  return ReadText(call.engine.script, call.attributes, name, out);
}

enum class LayerKind { kNone, kBase, kSlot };

struct LayerChoice {
  LayerKind kind;
  int32_t slot;
};

// "base" (its first four bytes) or a slot 0..9; anything else names no layer.
LayerChoice ReadLayer(const TagCall& call) {
  std::string text;
  if (!Text(call, "layer", text)) return {LayerKind::kNone, -1};
  if (text.compare(0, 4, "base") == 0) return {LayerKind::kBase, -1};
  const long long slot = std::strtoll(text.c_str(), nullptr, 10);
  if (slot < 0 || slot >= kNovelSlotCount) return {LayerKind::kNone, -1};
  return {LayerKind::kSlot, static_cast<int32_t>(slot)};
}

// A base layer: the picture plainly at (0, 0) from its 800 x 600 top-left part, which
// the screen cuts.
void MakeBaseLayer(NovelEngine& engine, const std::string& storage) {
  DeleteHeldLayer(engine.baseLayer);
  engine.baseLayer = CreateLayer(0, 0, engine, storage.c_str(), 800, 600, 0, 0, 0, 0, 0, 0);
}

Next TagReturn(TagCall& call) {
  NovelEngine& engine = call.engine;
  engine.argumentCount = 0;
  engine.argumentReadIndex = 0;
  engine.argumentWrite = engine.argumentArea;
  engine.state = kNovelFinished;
  engine.reading.offset = call.tailEnd;
  return Next::kEndStep;
}

Next TagLayOpt(TagCall& call) {
  const IntAttribute layer = Int(call, "layer");
  if (layer.present && layer.value >= 0 && layer.value < kNovelSlotCount) {
    NovelLayer* target = call.engine.slots[layer.value];
    if (target != nullptr) {
      struct Field {
        const char* name;
        int32_t NovelLayer::*field;
      };
      static constexpr Field kFields[] = {
          {"left", &NovelLayer::left},           {"top", &NovelLayer::top},
          {"clipwidth", &NovelLayer::clipWidth}, {"clipheight", &NovelLayer::clipHeight},
          {"clipleft", &NovelLayer::clipLeft},   {"cliptop", &NovelLayer::clipTop},
      };
      for (const Field& f : kFields) {
        const IntAttribute value = Coordinate(call, f.name);
        if (value.present) target->*f.field = value.value;
      }
    }
  }
  return SkipTagLine(call, Next::kGoOn);
}

Next TagWait(TagCall& call) {
  call.engine.waitTime = NovelClockAdd(call.now, Int(call, "time").value);
  return SkipTagLine(call, Next::kEndStep);
}

Next TagSet(TagCall& call) {
  const IntAttribute state = Int(call, "state");
  Next next = Next::kGoOn;
  if (state.present) {
    call.engine.state = state.value;
    // The raw value is compared, so a quoted "false" does not stop the step.
    const int32_t at = FindAttribute(call.engine.script, call.attributes, "continue");
    if (at >= 0 && StartsWith(call.engine.script, at, "false")) next = Next::kEndStep;
  }
  return SkipTagLine(call, next);
}

Next TagImage(TagCall& call) {
  NovelEngine& engine = call.engine;
  std::string storage;
  if (!Text(call, "storage", storage)) return SkipTagLine(call, Next::kGoOn);
  if (storage.find('.') == std::string::npos) {
    plat::MessageBox(nullptr, (storage + "は不正な画像ファイル名です。").c_str(), "NovelEngine@image", 0);
    return SkipTagLine(call, Next::kGoOn);
  }
  const LayerChoice layer = ReadLayer(call);
  if (layer.kind == LayerKind::kBase) {
    MakeBaseLayer(engine, storage);
  } else if (layer.kind == LayerKind::kSlot) {
    NovelLayer*& place = engine.slots[layer.slot];
    DeleteHeldLayer(place);
    const int32_t left = Coordinate(call, "left").value, top = Coordinate(call, "top").value;
    const int32_t clipWidth = Coordinate(call, "clipwidth").value, clipHeight = Coordinate(call, "clipheight").value;
    const int32_t clipLeft = Coordinate(call, "clipleft").value, clipTop = Coordinate(call, "cliptop").value;
    const int32_t depth = Int(call, "index").value;
    const IntAttribute ex = Int(call, "ex");
    const IntAttribute right = Coordinate(call, "right");
    if (ex.present) {
      place = CreateLayer(left, top, engine, storage.c_str(), clipWidth, clipHeight, clipLeft, clipTop, depth, 0, 0,
                          int64_t{ex.value} * kScale);
    } else if (right.present) {
      place = CreateLayer(left, top, engine, storage.c_str(), clipWidth, clipHeight, clipLeft, clipTop, depth, -1,
                          right.value, Coordinate(call, "bottom").value);
    } else {
      place = CreateLayer(left, top, engine, storage.c_str(), clipWidth, clipHeight, clipLeft, clipTop, depth, 0, 0, 0);
    }
  }
  return SkipTagLine(call, Next::kGoOn);
}

Next TagFrame(TagCall& call) {
  NovelEngine& engine = call.engine;
  std::string storage;
  if (!Text(call, "storage", storage)) return SkipTagLine(call, Next::kGoOn);
  const LayerChoice layer = ReadLayer(call);
  if (layer.kind == LayerKind::kBase) {
    MakeBaseLayer(engine, storage);
  } else if (layer.kind == LayerKind::kSlot) {
    NovelLayer*& place = engine.slots[layer.slot];
    DeleteHeldLayer(place);
    place = CreateLayer(Coordinate(call, "left").value, Coordinate(call, "top").value, engine, storage.c_str(),
                        Coordinate(call, "clipwidth").value, Coordinate(call, "clipheight").value,
                        Coordinate(call, "clipleft").value, Coordinate(call, "cliptop").value,
                        Int(call, "index").value, 0, 0, 0);
    place->drawKind = 3;
    place->right = Coordinate(call, "right").value;
    place->bottom = Coordinate(call, "bottom").value;
  }
  return SkipTagLine(call, Next::kGoOn);
}

Next TagFreeImage(TagCall& call) {
  NovelEngine& engine = call.engine;
  std::string text;
  if (!Text(call, "layer", text)) {
    DeleteHeldLayer(engine.baseLayer);
    for (NovelLayer*& place : engine.slots) DeleteHeldLayer(place);
  } else {
    const LayerChoice layer = ReadLayer(call);
    if (layer.kind == LayerKind::kBase) DeleteHeldLayer(engine.baseLayer);
    if (layer.kind == LayerKind::kSlot) DeleteHeldLayer(engine.slots[layer.slot]);
  }
  return SkipTagLine(call, Next::kGoOn);
}

Next TagPosition(TagCall& call) {
  NovelEngine& engine = call.engine;
  std::string layer;
  Text(call, "layer", layer);
  const bool name = layer.compare(0, 8, "message1") == 0;
  int32_t& x = name ? engine.nameX : engine.textX;
  int32_t& y = name ? engine.nameY : engine.textY;
  if (const IntAttribute left = Coordinate(call, "left"); left.present) x = left.value;
  if (const IntAttribute top = Coordinate(call, "top"); top.present) y = top.value;
  return SkipTagLine(call, Next::kGoOn);
}

// Reads the named script into the buffer and reads on at its start; on failure the file
// error with the title suffix.
Next OpenScriptOrFail(TagCall& call, const std::string& name, const char* titleSuffix, bool emptyIsError) {
  NovelEngine& engine = call.engine;
  const int32_t bytes = ReadNovelScript(engine, name.c_str());
  if (bytes < 0 || (bytes == 0 && emptyIsError)) {
    SetNovelFileError(engine, name.c_str(), titleSuffix);
    return Next::kEndStep;
  }
  CopyStringBounded(engine.scriptName, name.c_str(), kNovelPathSize);
  engine.reading = {engine.script, 0};
  return Next::kGoOn;
}

Next TagPop(TagCall& call) {
  NovelEngine& engine = call.engine;
  const int32_t line = Int(call, "line").value;
  if (line >= 1 && line <= engine.lineCount) return SkipTagLine(call, Next::kGoOn);
  // The name stays first in the queue until the script has opened: it is the error's
  // subject otherwise.
  const std::string name = engine.waitingQueue[0];
  if (ReadNovelScript(engine, name.c_str()) < 0) {
    SetNovelFileError(engine, name.c_str(), "<NovelEngine@pop");
    return Next::kEndStep;
  }
  CopyStringBounded(engine.scriptName, name.c_str(), kNovelPathSize);
  delete[] engine.waitingQueue[0];
  std::move(std::begin(engine.waitingQueue) + 1, std::end(engine.waitingQueue), std::begin(engine.waitingQueue));
  engine.waitingQueue[kNovelQueueSize - 1] = nullptr;
  engine.mode = 0;
  engine.reading = {engine.script, 0};
  return Next::kGoOn;
}

Next TagJump(TagCall& call) {
  std::string storage;
  if (!Text(call, "storage", storage)) return SkipTagLine(call, Next::kGoOn);
  OpenScriptOrFail(call, storage, "<NovelEngine@jump", true);
  // The new script is read from the next frame on: a script that jumps to itself loops
  // frame by frame rather than within one.
  return Next::kEndStep;
}

Next TagClearPage(TagCall& call) {
  ClearNovelPage(call.engine, call.now);
  return SkipTagLine(call, Next::kGoOn);
}

bool Always(const NovelEngine&, const char*) { return true; }
// "@return" stands alone or before a space.
bool EndsWord(const NovelEngine&, const char* after) { return *after == '\n' || *after == ' ' || *after == 0; }
bool ScriptWaits(const NovelEngine& engine, const char*) { return engine.waitingQueue[0] != nullptr; }

// What the pair does when no tail of it matches.
enum class Mismatch { kEndStep, kSkipAndEndStep, kSkipAndGoOn };

struct TagRule {
  char pair[3];
  const char* tail;
  bool (*accepts)(const NovelEngine& engine, const char* afterTail);
  Next (*action)(TagCall& call);
  Mismatch mismatch;
};

// Tried in order; a pair may have several tails.
constexpr TagRule kTags[] = {
    {"re", "turn", EndsWord, TagReturn, Mismatch::kEndStep},
    {"la", "yopt ", Always, TagLayOpt, Mismatch::kSkipAndGoOn},
    {"wa", "it ", Always, TagWait, Mismatch::kSkipAndEndStep},
    {"se", "t ", Always, TagSet, Mismatch::kSkipAndGoOn},
    {"im", "age ", Always, TagImage, Mismatch::kSkipAndGoOn},
    {"fr", "ame ", Always, TagFrame, Mismatch::kSkipAndGoOn},
    {"fr", "eeimage ", Always, TagFreeImage, Mismatch::kSkipAndGoOn},
    {"po", "sition", Always, TagPosition, Mismatch::kSkipAndGoOn},
    {"po", "p", ScriptWaits, TagPop, Mismatch::kSkipAndGoOn},
    {"ju", "mp ", Always, TagJump, Mismatch::kSkipAndGoOn},
    {"er", "", Always, TagClearPage, Mismatch::kSkipAndGoOn},
};

// The tag after an "@"; the reading position stands on the byte after the "@".
Next ReadTag(NovelEngine& engine, int32_t now) {
  const char* s = engine.script;
  const int32_t at = engine.reading.offset;
  const TagRule* pairRule = nullptr;
  for (const TagRule& rule : kTags) {
    if (s[at] != rule.pair[0] || s[at + 1] != rule.pair[1]) continue;
    if (pairRule == nullptr) pairRule = &rule;
    const int32_t tailEnd = at + 2 + static_cast<int32_t>(std::strlen(rule.tail));
    if (!StartsWith(s, at + 2, rule.tail) || !rule.accepts(engine, s + tailEnd)) continue;
    TagCall call{engine, now, at + 2, tailEnd};
    return rule.action(call);
  }
  if (pairRule != nullptr) {
    TagCall call{engine, now, at + 2, at + 2};
    switch (pairRule->mismatch) {
      case Mismatch::kEndStep:
        engine.reading.offset = at + 2;
        return Next::kEndStep;
      case Mismatch::kSkipAndEndStep:
        return SkipTagLine(call, Next::kEndStep);
      case Mismatch::kSkipAndGoOn:
        return SkipTagLine(call, Next::kGoOn);
    }
  }
  if (s[at] == 'l') {
    // A click wait that keeps the page.
    engine.state = kNovelClickWait;
    engine.lineFlag = 1;
    engine.reading.offset = SkipLine(s, at + 1);
    return Next::kEndStep;
  }
  // Any other word: only the "@" is taken; the word is read as text in the next frame.
  return Next::kEndStep;
}

// The name between the brackets: at most 32 bytes, shown at once. A two-byte character
// starting with 0x81 is copied whole, so its second byte is never taken for the closing
// bracket; one that would pass the 32 bytes is left to be read as text.
void ReadSpeakerName(NovelEngine& engine) {
  const char* s = engine.script;
  int32_t at = engine.reading.offset;
  int32_t n = 0;
  for (;;) {
    const uint8_t b = At(s, at);
    if (b == 0) break;
    if (b == 0x81 && At(s, at + 1) == 0x7A) {
      at += 2;
      break;
    }
    if (n == kNovelSpeakerSize) break;
    if (b == 0x81 && At(s, at + 1) != 0) {
      if (n + 2 > kNovelSpeakerSize) break;
      engine.speakerName[n++] = s[at++];
    }
    engine.speakerName[n++] = s[at++];
  }
  engine.speakerName[n] = 0;
  engine.reading.offset = at;
}

// The typist starts at the byte just read (or past it, when it is a stray byte) with a
// new line in the table at the end of the page text; the reader stands where it types.
void StartTyping(NovelEngine& engine, int32_t at) {
  if (IsStray(At(engine.script, at))) ++at;
  engine.typing = {engine.script, at};
  engine.reading = engine.typing;
  if (engine.lineCount < kNovelLineSlots) engine.lines[engine.lineCount++] = engine.page + engine.count;
  engine.state = kNovelTyping;
}

bool ArgumentWaits(const NovelEngine& engine) {
  const int32_t index = engine.argumentReadIndex;
  return index < kNovelArgumentCount && index < engine.argumentCount && engine.arguments[index] != nullptr &&
         engine.arguments[index][0] != 0;
}

}  // namespace

void RunNovelReader(NovelEngine& engine, int32_t now) {
  const char* s = engine.script;
  engine.reading.buffer = s;
  for (;;) {
    const int32_t at = engine.reading.offset;
    const uint8_t b = At(s, at);
    if (b == 0) {
      engine.state = kNovelEndOfFileError;
      return;
    }
    engine.reading.offset = at + 1;
    switch (b) {
      case '\t':
        continue;
      case '\r':
        if (s[at + 1] != 0) engine.reading.offset = at + 2;
        [[fallthrough]];
      case '\n':
        engine.state = kNovelClickWait;
        engine.lineFlag = 0;
        return;
      case ';':
        engine.reading.offset = SkipLine(s, at);
        continue;
      case '*':
      case '\\':
        return;
      case '@':
        if (ReadTag(engine, now) == Next::kEndStep) return;
        continue;
      default:
        break;
    }
    if (b == 0x81 && At(s, at + 1) == 0x79) {
      engine.reading.offset = at + 2;
      ReadSpeakerName(engine);
      continue;
    }
    StartTyping(engine, at);
    return;
  }
}

void RunNovelTypist(NovelEngine& engine, int32_t target) {
  while (engine.state == kNovelTyping && engine.count < target) {
    const char* buffer = engine.typing.buffer;
    const int32_t at = engine.typing.offset;
    const bool inArgument = buffer != engine.script;
    const uint8_t b = At(buffer, at);
    if (b == 0) {
      if (!inArgument) {
        engine.state = kNovelEndOfFileError;
        return;
      }
      // Back to the script, after the "%" that called the argument.
      engine.typing = {engine.script, engine.reading.offset + 1};
    } else if (b == '\r' && buffer[at + 1] == '\n') {
      engine.typing.offset = at + 1;
    } else if (b == '\n') {
      engine.typing.offset = at + 1;
      if (engine.count == 0 || engine.page[engine.count - 1] == 0) {
        // An empty line ends the page.
        engine.state = kNovelClickWait;
        engine.lineFlag = 0;
      } else {
        engine.page[engine.count++] = 0;
        if (engine.lineCount < kShownLines) engine.lines[engine.lineCount++] = engine.page + engine.count;
      }
    } else if (b == '%' && ArgumentWaits(engine)) {
      engine.typing = {engine.arguments[engine.argumentReadIndex++], 0};
    } else if (b == '%' && !inArgument) {
      engine.typing.offset = at + 1;
    } else if (b == '*' || b == '@' || b == '\\') {
      // Back to the reader, which reads this byte.
      if (engine.lineCount > 0) --engine.lineCount;
      engine.state = kNovelReading;
    } else if (b == ';') {
      engine.typing.offset = SkipLine(buffer, at);
    } else if (IsLead(b) && buffer[at + 1] != 0) {
      engine.page[engine.count++] = buffer[at];
      engine.page[engine.count++] = buffer[at + 1];
      engine.typing.offset = at + 2;
    } else if (IsSingle(b)) {
      engine.page[engine.count++] = buffer[at];
      engine.typing.offset = at + 1;
    } else {
      // A stray byte keeps its zero page place, which ends the visible line there.
      engine.page[engine.count++] = 0;
      engine.typing.offset = at + 1;
    }
    // The reader follows the typist through the script and stays at the "%" while an
    // argument is typed.
    if (engine.typing.buffer == engine.script) engine.reading = engine.typing;
  }
  if (engine.state == kNovelTyping && engine.count >= kNovelPageFull) {
    engine.state = kNovelClickWait;
    engine.lineFlag = 0;
  }
}
