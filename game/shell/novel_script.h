// Inside the scenario engine: the two readers of the script language (the reader, which
// carries out tags, speaker names, comments and page breaks, and the typist, which puts
// the text on the page), and what they share with the engine's frame.
#pragma once

#include <cstdint>

#include "game/shell/novel_engine.h"

// The page bytes one page may use: a page that reaches them waits for a click.
constexpr int32_t kNovelPageFull = 2046;

// The difference of two readings of the millisecond clock, which counts 31 bits and then
// starts again from 0: positive while `later` is after `earlier`, whatever wrapped between.
int32_t NovelClockDiff(int32_t later, int32_t earlier);
// A reading of the clock moved by `ms`, wrapped as the clock wraps.
int32_t NovelClockAdd(int32_t time, int64_t ms);

// Reads the file into the script buffer, one LF a line and a 0 after the whole, cut to
// 6,143 bytes. The bytes the buffer took, or -1 when the file does not open.
int32_t ReadNovelScript(NovelEngine& engine, const char* path);
// The file error: the subject goes into the first queue place; the title is
// "NovelEngine.loadFile()", or with a suffix the current script's name followed by it.
void SetNovelFileError(NovelEngine& engine, const char* subject, const char* titleSuffix);
// 2,048 page bytes zeroed, no lines, count 0, typing from now.
void ClearNovelPage(NovelEngine& engine, int32_t now);
// Deletes the layer held in the place (nothing when it is empty) and empties the place.
void DeleteHeldLayer(NovelLayer*& place);

// Positions and sizes of the script's layers and texts lie within this many pixels of 0
// either way: many screens off it, and far enough inside an int that the sums a layer or
// a text is drawn with (a frame's parts, a stretch's scale, the text's shadow and lines)
// never leave it.
constexpr int32_t kNovelCoordinateLimit = 8192;
// The value, or the bound it passes, written to the game's log when it is cut.
int32_t CutNovelCoordinate(int64_t value, const char* name);

// The reader, from the reading position until its step ends.
void RunNovelReader(NovelEngine& engine, int32_t now);
// The typist, while the page count is below the target.
void RunNovelTypist(NovelEngine& engine, int32_t target);
