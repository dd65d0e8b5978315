// Drawing strings: the game's three string calls, the two ways a string reaches the
// draw target (through the texture cache and the draw calls, or from the software cache
// into the software images), and the library's on-screen text log.
//
// Strings are code page 932 text (or the font's own double-byte set), drawn on one line
// from x, y (the top of the line) in a colour and, for edged fonts, an edge colour, both
// colour values of the screen format, under the draw state's blend mode, bright colour
// and clip rectangle. Control characters are not interpreted: each is a glyph like any
// other. Main thread only; not re-entrant.
#pragma once

#include <cstdint>

// 0 (also for a null or empty string or an empty draw area); -1 for a font handle that
// is not live (logged). The vertical flag is not used: text runs left to right.
int DrawStringWithFont(int x, int y, const char* string, uint32_t colour, int fontHandle, uint32_t edgeColour,
                       int verticalFlag);
// The same with the default font, made again first when its settings changed.
int DrawStringDefaultFont(int x, int y, const char* string, uint32_t colour, uint32_t edgeColour);
// A printf-style text of at most 2,047 bytes (cut on a character boundary) drawn with
// the default font and edge colour 0.
int DrawFormattedString(int x, int y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The string through the font's texture cache (made again first when its graph was
// lost). 0.
int DrawCachedStringDevice(int x, int y, const char* string, uint32_t colour, uint32_t edgeColour, int fontHandle);
// The string from the font's software cache: written straight into the draw target in
// blend mode 0 (or 1 at 255) for fonts that are not anti-aliased, otherwise laid out in
// a screen-size scratch image and drawn from there as one image, so that the blend mode
// applies once to every pixel. Draws nothing when the draw target or the scratch image
// does not exist (the font fell back to this cache on the device path). 0.
int DrawCachedStringSoft(int x, int y, const char* string, uint32_t colour, uint32_t edgeColour, int fontHandle);

// --- the on-screen text log ---

// Library start: the log's state and its font (an edged default face of size 16). 0, or
// -1 without the main window or the vertical-blank object; 0 at once when done before.
int InitScreenTextLog();
// Makes the log's font when it has none (the first time, or after it was released). 0.
int CreateScreenTextLogFont();
// Draws the log's lines in white with a black edge, one per 16 pixels from the top. 0.
int DrawScreenTextLog();
// 1 while the log is shown; nothing in this system shows it.
int IsScreenTextLogShown();
// Library end: releases the log's font when it has one. 0.
int ReleaseScreenTextLogFont();
