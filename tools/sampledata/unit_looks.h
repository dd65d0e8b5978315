// The looks of the playable characters and the goal character, shared by their sprites,
// their class pictures and the scenes they appear in.
#pragma once

#include <vector>

#include "tools/sampledata/figures.h"

namespace sampledata {

struct CharacterLook {
  const char* file;   // the name in the sprite files ("george" for chara/george_nomal.png)
  const char* title;  // the role written on the class picture
  FigureLook look;
  bool caster;        // attacks by casting from a staff or wand
  Colour signature;   // the colour that stands for the character (cursor, class picture)
};

// Classes 0..4 in order.
const std::vector<CharacterLook>& CharacterLooks();
FigureLook MoonSpiritLook();
// オルド, the old lamp keeper of the scenes: no unit of the field, only a portrait.
CharacterLook LampKeeperLook();

}  // namespace sampledata
