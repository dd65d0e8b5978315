// USB HID keyboard usages (the positions of the keys) to virtual-key codes. Keys with
// a letter, digit or punctuation mark take the code of the US layout at that position;
// the Japanese keys (Ro, Yen, Kana, Henkan, Muhenkan) take their own codes.
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace plat {
namespace {

struct KeyEntry {
  unsigned char generic;
  unsigned char sided;
};

struct KeyTable {
  KeyEntry entries[256] = {};
  constexpr KeyTable() {
    auto set = [this](int usage, int vk, int sided = 0) {
      entries[usage] = KeyEntry{static_cast<unsigned char>(vk), static_cast<unsigned char>(sided ? sided : vk)};
    };
    for (int i = 0; i < 26; ++i) set(4 + i, 'A' + i);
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
    for (int i = 0; i < 9; ++i) set(89 + i, VK_NUMPAD0 + 1 + i);
    set(98, VK_NUMPAD0);
    set(99, VK_DECIMAL);
    set(100, VK_OEM_102);
    set(101, VK_APPS);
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

constexpr KeyTable kKeys;

}  // namespace

int VirtualKeyFromScancode(int scancode) {
  return (scancode >= 0 && scancode < 256) ? kKeys.entries[scancode].generic : 0;
}

int SidedVirtualKeyFromScancode(int scancode) {
  return (scancode >= 0 && scancode < 256) ? kKeys.entries[scancode].sided : 0;
}

}  // namespace plat
