// USB HID keyboard usages (the positions of the keys) to virtual-key codes. Keys with
// a letter, digit or punctuation mark take the code of the US layout at that position;
// the Japanese keys (Ro, Yen, Kana, Henkan, Muhenkan) take their own codes.
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace plat {
namespace {

// One slot per HID usage: the code shared by both sides of a key, and the code that names its
// side. For keys without a side the two are equal.
struct KeyEntry {
  unsigned char generic;
  unsigned char sided;
};

struct KeyTable {
  // Usages that no set() call reaches keep 0 in both fields, which the lookups below return as "no
  // key".
  KeyEntry entries[256] = {};
  constexpr KeyTable() {
    // With no sided code given, vk fills both fields, so only the modifier rows 224 to 231 give
    // different answers to the generic and the sided lookup.
    auto set = [this](int usage, int vk, int sided = 0) {
      entries[usage] = KeyEntry{static_cast<unsigned char>(vk), static_cast<unsigned char>(sided ? sided : vk)};
    };
    // Usages 4 to 29 run A to Z in order, so usage 4 + i takes 'A' + i; usage 6 gives 'C'.
    for (int i = 0; i < 26; ++i) set(4 + i, 'A' + i);
    // Usages 30 to 38 are the digits 1 to 9, and usage 39 is 0, so 0 is set on its own below.
    for (int i = 0; i < 9; ++i) set(30 + i, '1' + i);
    set(39, '0');
    set(40, VK_RETURN);
    set(41, VK_ESCAPE);
    set(42, VK_BACK);
    set(43, VK_TAB);
    set(44, VK_SPACE);
    set(45, VK_OEM_MINUS);
    set(46, VK_OEM_PLUS);
    set(47, VK_OEM_4);
    set(48, VK_OEM_6);
    set(49, VK_OEM_5);
    set(50, VK_OEM_5);
    set(51, VK_OEM_1);
    set(52, VK_OEM_7);
    set(53, VK_OEM_3);
    set(54, VK_OEM_COMMA);
    set(55, VK_OEM_PERIOD);
    set(56, VK_OEM_2);
    set(57, VK_CAPITAL);
    // F1 to F12 sit at usages 58 to 69 and their codes are consecutive, so usage 60 takes VK_F1 +
    // 2.
    for (int i = 0; i < 12; ++i) set(58 + i, VK_F1 + i);
    set(70, VK_SNAPSHOT);
    set(71, VK_SCROLL);
    set(72, VK_PAUSE);
    set(73, VK_INSERT);
    set(74, VK_HOME);
    set(75, VK_PRIOR);
    set(76, VK_DELETE);
    set(77, VK_END);
    set(78, VK_NEXT);
    set(79, VK_RIGHT);
    set(80, VK_LEFT);
    set(81, VK_DOWN);
    set(82, VK_UP);
    set(83, VK_NUMLOCK);
    set(84, VK_DIVIDE);
    set(85, VK_MULTIPLY);
    set(86, VK_SUBTRACT);
    set(87, VK_ADD);
    set(88, VK_RETURN);
    // Keypad 1 to 9 sit at usages 89 to 97 and take VK_NUMPAD0 + 1 to + 9; keypad 0 follows at
    // usage 98.
    for (int i = 0; i < 9; ++i) set(89 + i, VK_NUMPAD0 + 1 + i);
    set(98, VK_NUMPAD0);
    set(99, VK_DECIMAL);
    set(100, VK_OEM_102);
    set(101, VK_APPS);
    // Usages 104 to 115 take F13 onward in order.
    for (int i = 0; i < 12; ++i) set(104 + i, VK_F13 + i);
    set(135, VK_OEM_102);   // Ro
    set(136, VK_KANA);      // Katakana/Hiragana
    set(137, VK_OEM_5);     // Yen
    set(138, VK_CONVERT);   // Henkan
    set(139, VK_NONCONVERT);  // Muhenkan
    set(224, VK_CONTROL, VK_LCONTROL);
    set(225, VK_SHIFT, VK_LSHIFT);
    set(226, VK_MENU, VK_LMENU);
    set(227, VK_LWIN);
    set(228, VK_CONTROL, VK_RCONTROL);
    set(229, VK_SHIFT, VK_RSHIFT);
    set(230, VK_MENU, VK_RMENU);
    set(231, VK_RWIN);
  }
};

// Built at compile time, so the lookups read a finished table with no setup at run time.
constexpr KeyTable kKeys;

// The DirectInput key codes number the keys by position, as the PC keyboard's scan
// codes do (0x80 added for the keys that send an extended code), so one table serves
// every layout.
struct DirectInputKeyTable {
  // Indexed by HID usage; a usage that no loop or list entry reaches keeps 0.
  unsigned char codes[256] = {};
  constexpr DirectInputKeyTable() {
    constexpr unsigned char kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // kLetters is in the order A to Z, the same order as usages 4 to 29.
    for (int i = 0; i < 26; ++i) codes[4 + i] = kLetters[i];
    // Usages 30 to 39 (1 to 9, then 0) take consecutive codes from 0x02, so usage 39 takes 0x0B.
    for (int i = 0; i < 10; ++i) codes[30 + i] = static_cast<unsigned char>(0x02 + i);  // 1..9, 0
    constexpr struct {
      unsigned char usage;
      unsigned char code;
    } kOthers[] = {
        {40, 0x1C},  {41, 0x01},  {42, 0x0E},  {43, 0x0F},  {44, 0x39},  {45, 0x0C},  {46, 0x0D},
        {47, 0x1A},  {48, 0x1B},  {49, 0x2B},  {50, 0x2B},  {51, 0x27},  {52, 0x28},  {53, 0x29},
        {54, 0x33},  {55, 0x34},  {56, 0x35},  {57, 0x3A},  {58, 0x3B},  {59, 0x3C},  {60, 0x3D},
        {61, 0x3E},  {62, 0x3F},  {63, 0x40},  {64, 0x41},  {65, 0x42},  {66, 0x43},  {67, 0x44},
        {68, 0x57},  {69, 0x58},  {70, 0xB7},  {71, 0x46},  {72, 0xC5},  {73, 0xD2},  {74, 0xC7},
        {75, 0xC9},  {76, 0xD3},  {77, 0xCF},  {78, 0xD1},  {79, 0xCD},  {80, 0xCB},  {81, 0xD0},
        {82, 0xC8},  {83, 0x45},  {84, 0xB5},  {85, 0x37},  {86, 0x4A},  {87, 0x4E},  {88, 0x9C},
        {89, 0x4F},  {90, 0x50},  {91, 0x51},  {92, 0x4B},  {93, 0x4C},  {94, 0x4D},  {95, 0x47},
        {96, 0x48},  {97, 0x49},  {98, 0x52},  {99, 0x53},  {100, 0x56}, {101, 0xDD}, {102, 0xDE},
        {103, 0x8D}, {104, 0x64}, {105, 0x65}, {106, 0x66}, {133, 0xB3}, {135, 0x73}, {136, 0x70},
        {137, 0x7D}, {138, 0x79}, {139, 0x7B}, {224, 0x1D}, {225, 0x2A}, {226, 0x38}, {227, 0xDB},
        {228, 0x9D}, {229, 0x36}, {230, 0xB8}, {231, 0xDC},
    };
    // Usages in this list overwrite what the loops above wrote.
    for (const auto& k : kOthers) codes[k.usage] = k.code;
  }
};

constexpr DirectInputKeyTable kDirectInputKeys;

}  // namespace

// Scancodes outside 0 to 255 give 0, as do usages the table leaves unset.
int DirectInputKeyFromScancode(int scancode) {
  return (scancode >= 0 && scancode < 256) ? kDirectInputKeys.codes[scancode] : 0;
}

// The side-neutral code: both Shift keys give VK_SHIFT. The Windows keys have no generic code and
// give their own.
int VirtualKeyFromScancode(int scancode) {
  return (scancode >= 0 && scancode < 256) ? kKeys.entries[scancode].generic : 0;
}

// The code that names the side, so usage 229 gives VK_RSHIFT; for unsided keys it equals the
// generic code.
int SidedVirtualKeyFromScancode(int scancode) {
  return (scancode >= 0 && scancode < 256) ? kKeys.entries[scancode].sided : 0;
}

}  // namespace plat
