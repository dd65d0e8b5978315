// The default font and the font module's life: graphics start and end, and the re-making
// of every font in place after a device rebuild.
#include <cstring>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/graphics/font_handles.h"

namespace {

int HandleOfSlot(int slot) {
  const FontRecord* r = g_fontTable.Slots[slot];
  return static_cast<int>(((r->Check | 0x2000u) << 16) | static_cast<uint32_t>(slot));
}

// What a font is made from, as a record holds it.
struct FontMaking {
  char face[kFontFaceNameSize];
  int size, thickness, fontType, charSetCode, edgeSize, italic;
};

FontMaking MakingOf(const FontRecord& r) {
  FontMaking m{};
  std::memcpy(m.face, r.FaceName, sizeof m.face);
  m.size = r.Size;
  m.thickness = r.Thickness;
  m.fontType = r.FontType;
  m.charSetCode = r.CharSetCode;
  m.edgeSize = r.EdgeSize;
  m.italic = r.Italic;
  return m;
}

int MakeDefaultFromSettings(const char* face) {
  const DefaultFontSettings& d = g_fontTable.Default;
  return CreateFontHandle(face, d.Size, d.Thickness, d.FontType, d.CharSetCode, (d.FontType & 1) ? d.EdgeSize : -1,
                          d.Italic, -1, -1);
}

}  // namespace

// --- the default font ---

int QueryDefaultFontHandle() { return g_fontTable.DefaultHandle; }

int RefreshDefaultFont() {
  FontTable& t = g_fontTable;
  const DefaultFontSettings& d = t.Default;
  const FontRecord* r = FontRecordFromHandle(t.DefaultHandle);
  if (r != nullptr && std::strcmp(r->FaceName, d.FaceName) == 0 && r->FontType == d.FontType &&
      r->Size == d.Size && r->Thickness == d.Thickness && r->CharSetCode == d.CharSetCode &&
      r->EdgeSize == d.EdgeSize && r->Italic == d.Italic) {
    return 0;
  }
  ReleaseFontHandle(t.DefaultHandle);
  t.DefaultHandle = MakeDefaultFromSettings(d.FaceName);
  SetFontCharSpacing(d.CharSpacing, t.DefaultHandle);
  return 0;
}

int SetDefaultFontSizeThickness(const char*, int size, int thickness) {
  g_fontTable.Default.Size = size == -1 ? 16 : size;
  g_fontTable.Default.Thickness = thickness == -1 ? 6 : thickness;
  return RefreshDefaultFont();
}

int GetDefaultFontSize() {
  RefreshDefaultFont();
  return GetFontHandleSize(g_fontTable.DefaultHandle);
}

// --- the module's life ---

int InitFontSystem() {
  FontTable& t = g_fontTable;
  WriteLog("フォントの初期化を行います\n");
  LogIndentIncrease();
  const FontRecord* current = FontRecordFromHandle(t.DefaultHandle);
  const bool remembered = current != nullptr;
  const FontMaking m = remembered ? MakingOf(*current) : FontMaking{};
  for (int slot = 0; slot < kMaxFontHandles; ++slot) {
    if (t.Slots[slot] != nullptr) ReleaseFontHandle(HandleOfSlot(slot));
  }
  t.DefaultHandle = remembered ? CreateFontHandle(m.face, m.size, m.thickness, m.fontType, m.charSetCode,
                                                  m.edgeSize, m.italic, -1, -1)
                               : MakeDefaultFromSettings(nullptr);
  LogIndentDecrease();
  WriteLog("フォントの初期化は正常に終了しました\n");
  return 0;
}

int InitFontModule() {
  FontTable& t = g_fontTable;
  std::memset(static_cast<void*>(&t), 0, sizeof t);
  t.Default.Size = 16;
  t.Default.Thickness = 6;
  t.Default.FontType = 0;
  t.Default.CharSetCode = g_charSetKind;
  t.Default.EdgeSize = 1;
  t.Default.Italic = 0;
  t.Default.CharSpacing = 0;
  return InitFontSystem();
}

int EndFontModule() {
  InitFontSystem();
  ReleaseFontHandle(g_fontTable.DefaultHandle);
  return 0;
}

int RecreateAllFonts() {
  FontTable& t = g_fontTable;
  for (int slot = 0; slot < kMaxFontHandles; ++slot) {
    FontRecord* r = t.Slots[slot];
    if (r == nullptr) continue;
    const FontMaking m = MakingOf(*r);
    const int spacing = r->CharSpacing;
    const int check = static_cast<int>(r->Check);
    // The old font is released like any other: its owner's lost flag goes to 1, so the
    // owner learns that what it kept of the font is gone. The handle stays the same, and
    // the re-made font starts with no flag attached; an owner that wants one attaches it
    // again.
    ReleaseFontHandle(HandleOfSlot(slot));
    const int handle =
        CreateFontHandle(m.face, m.size, m.thickness, m.fontType, m.charSetCode, m.edgeSize, m.italic, slot, check);
    if (handle != -1) SetFontCharSpacing(spacing, handle);
  }
  return 0;
}
