/*
 * Lays out and draws the message box into a buffer of ARGB pixels with the library's font. The
 * text becomes CP932 character codes, its lines are broken at kMaxTextWidth and capped at
 * kMaxLines, and a centred OK button goes below them. Each glyph is asked for twice through
 * GlyphOutline: once with no buffer for its size and metrics, then for its grey levels, which are
 * blended into the ground. A mutex-guarded record of the open box lets another thread read the box
 * the backend shows; the backend sets it and clears it with null.
 */
#include "media/platform/box_picture.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "media/platform/font.h"

namespace plat {

namespace {

constexpr int kMargin = 16;
constexpr int kLineGap = 2;
constexpr int kMaxTextWidth = 560;  // longer lines are broken
constexpr int kMaxLines = 40;       // a longer text keeps its first lines: the box stays on the screen
constexpr int kMinWidth = 200;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr uint32_t kButtonFace = 0xFFE1E1E1u;
constexpr uint32_t kButtonEdge = 0xFF707070u;
constexpr uint32_t kButtonFocus = 0xFF202020u;

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The characters of a CP932 line, a byte or a lead and trail byte each. A tab stands as a
// space; a lone lead byte at the end draws as what the font shows for an unknown code.
std::vector<uint32_t> CodesOf(std::string_view line) {
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<uint8_t>(line[i]);
    if (IsLeadByte(b) && i + 1 < line.size()) {
      // The lead goes in the high byte: lead 0x82 with trail 0xA0 gives the code 0x82A0.
      codes.push_back(uint32_t{b} << 8 | static_cast<uint8_t>(line[i + 1]));
      ++i;
    } else {
      codes.push_back(b == '\t' ? uint32_t{' '} : uint32_t{b});
    }
  }
  return codes;
}

// Only the advance is wanted, so no buffer is passed; a glyph the font cannot give (a negative
// answer) takes no room, as DrawCodes also leaves it.
int AdvanceOf(Font& font, uint32_t code) {
  GlyphMetrics m;
  return font.GlyphOutline(code, GlyphFormat::Gray17, m, nullptr, 0) < 0 ? 0 : m.cellIncX;
}

int WidthOf(Font& font, const std::vector<uint32_t>& codes) {
  int width = 0;
  for (uint32_t code : codes) width += AdvanceOf(font, code);
  return width;
}

// The text's lines, split at its line ends and broken where they outgrow the box.
std::vector<std::vector<uint32_t>> LinesOf(Font& font, std::string_view text) {
  std::vector<std::vector<uint32_t>> lines;
  size_t start = 0;
  // The loop runs while start reaches text.size(), so an empty text still gives one empty line and
  // a text ending in a line end gives an empty last line. The cap is checked once per source line,
  // so breaking may overshoot it; the resize below trims the result.
  while (start <= text.size() && static_cast<int>(lines.size()) < kMaxLines) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<uint32_t> current;
    int width = 0;
    for (uint32_t code : CodesOf(line)) {
      const int advance = AdvanceOf(font, code);
      // Breaks before the character that would overflow but never before a line's first, so a
      // single glyph wider than kMaxTextWidth still gets a line of its own.
      if (!current.empty() && width + advance > kMaxTextWidth) {
        lines.push_back(std::move(current));
        current.clear();
        width = 0;
      }
      current.push_back(code);
      width += advance;
    }
    // Pushed even when empty, so blank lines keep their height.
    lines.push_back(std::move(current));
    start = end + 1;
  }
  if (static_cast<int>(lines.size()) > kMaxLines) lines.resize(kMaxLines);
  return lines;
}

// Blends each colour channel with level out of 16 and rounds to nearest; alpha is always 255.
// Ground 240, ink 0, level 8: (240 * 8 + 0 + 8) / 16 = 120.
uint32_t Mix(uint32_t ground, uint32_t ink, int level) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int g = static_cast<int>((ground >> shift) & 0xFF), i = static_cast<int>((ink >> shift) & 0xFF);
    out |= static_cast<uint32_t>((g * (16 - level) + i * level + 8) / 16) << shift;
  }
  return out;
}

void FillRect(BoxPicture& p, int left, int top, int right, int bottom, uint32_t colour) {
  // Clipped to the picture, so rectangles may lie partly outside it.
  for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = colour;
  }
}

void FrameRect(BoxPicture& p, int left, int top, int right, int bottom, uint32_t colour) {
  FillRect(p, left, top, right, top + 1, colour);
  FillRect(p, left, bottom - 1, right, bottom, colour);
  FillRect(p, left, top, left + 1, bottom, colour);
  FillRect(p, right - 1, top, right, bottom, colour);
}

// Draws the characters with their line's top at `top`, the glyphs' grey levels mixing the
// ink into what lies below.
void DrawCodes(Font& font, BoxPicture& p, int x, int top, const std::vector<uint32_t>& codes, uint32_t ink) {
  const int ascent = font.Metrics().ascent;
  std::vector<uint8_t> bits;
  for (uint32_t code : codes) {
    GlyphMetrics m;
    // A size of 0 draws nothing but still advances; a negative size neither draws nor advances,
    // matching AdvanceOf.
    const int size = font.GlyphOutline(code, GlyphFormat::Gray17, m, nullptr, 0);
    if (size > 0) {
      bits.assign(static_cast<size_t>(size), 0);
      if (font.GlyphOutline(code, GlyphFormat::Gray17, m, bits.data(), static_cast<uint32_t>(size)) > 0) {
        // Bitmap rows are padded to this pitch, so rows are indexed by pitch rather than by
        // blackBoxX.
        const int pitch = GlyphRowPitch(GlyphFormat::Gray17, m.blackBoxX);
        for (int gy = 0; gy < m.blackBoxY; ++gy) {
          // The bitmap's top row lies originY above the baseline, and the baseline lies ascent
          // below the line's top.
          const int py = top + ascent - m.originY + gy;
          if (py < 0 || py >= p.height) continue;
          for (int gx = 0; gx < m.blackBoxX; ++gx) {
            const int px = x + m.originX + gx;
            // Gray17 levels run 0 to 16; anything larger is clamped so that Mix stays in range.
            const int level = std::min<int>(bits[static_cast<size_t>(gy) * pitch + gx], 16);
            if (px < 0 || px >= p.width || level == 0) continue;
            uint32_t& pixel = p.pixels[static_cast<size_t>(py) * p.width + px];
            pixel = Mix(pixel, ink, level);
          }
        }
      }
    }
    if (size >= 0) x += m.cellIncX;
  }
}

}  // namespace

bool DrawBoxPicture(const std::string& textCp932, BoxPicture& out) {
  const std::unique_ptr<Font> font = OpenFont("", kBoxFontSize, 400, false, kShiftJisCharset);
  if (font == nullptr) return false;
  const std::vector<std::vector<uint32_t>> lines = LinesOf(*font, textCp932);
  const int lineHeight = font->Metrics().height + kLineGap;
  int textWidth = 0;
  for (const auto& line : lines) textWidth = std::max(textWidth, WidthOf(*font, line));

  BoxPicture p;
  // The button alone needs 88 + 32 = 120 pixels, below kMinWidth, so the box is at least 200 wide.
  p.width = std::max({kMinWidth, textWidth + 2 * kMargin, kButtonWidth + 2 * kMargin});
  // Margins above the text, between text and button, and below the button: with two lines of
  // height 18 the box is 16 + 36 + 16 + 26 + 16 = 110 high.
  p.height = kMargin + static_cast<int>(lines.size()) * lineHeight + kMargin + kButtonHeight + kMargin;
  p.pixels.assign(static_cast<size_t>(p.width) * p.height, kBoxGround);
  p.textLeft = kMargin;
  p.textTop = kMargin;
  for (size_t i = 0; i < lines.size(); ++i) {
    DrawCodes(*font, p, p.textLeft, p.textTop + static_cast<int>(i) * lineHeight, lines[i], kBoxInk);
  }

  // Centred: in a box 200 wide the button runs from 56 to 144.
  p.buttonLeft = (p.width - kButtonWidth) / 2;
  p.buttonRight = p.buttonLeft + kButtonWidth;
  p.buttonBottom = p.height - kMargin;
  p.buttonTop = p.buttonBottom - kButtonHeight;
  FillRect(p, p.buttonLeft, p.buttonTop, p.buttonRight, p.buttonBottom, kButtonFace);
  // The only button is the default one: a second, darker edge inside the first.
  FrameRect(p, p.buttonLeft, p.buttonTop, p.buttonRight, p.buttonBottom, kButtonFocus);
  FrameRect(p, p.buttonLeft + 1, p.buttonTop + 1, p.buttonRight - 1, p.buttonBottom - 1, kButtonEdge);
  const std::vector<uint32_t> ok = CodesOf("OK");
  // The label is centred across by its advance width and down by the font's cell height.
  DrawCodes(*font, p, p.buttonLeft + (kButtonWidth - WidthOf(*font, ok)) / 2,
            p.buttonTop + (kButtonHeight - font->Metrics().height) / 2, ok, kBoxInk);
  out = std::move(p);
  return true;
}

namespace {
// One mutex guards both the flag and the record, so a reader never sees the flag without its box.
std::mutex g_openBoxMutex;
bool g_boxOpen = false;
OpenBox g_openBox;
}  // namespace

bool GetOpenBox(OpenBox& box) {
  std::lock_guard<std::mutex> lock(g_openBoxMutex);
  if (g_boxOpen) box = g_openBox;
  return g_boxOpen;
}

void SetOpenBox(const OpenBox* box) {
  std::lock_guard<std::mutex> lock(g_openBoxMutex);
  g_boxOpen = box != nullptr;
  // Closing resets the record, so no picture of a closed box is kept.
  g_openBox = box != nullptr ? *box : OpenBox{};
}

}  // namespace plat
