// The pictures that the sample data registers through "data/config.csv" rather than the
// game's own tables, and the pictures the program carries as resources.
//
// The config writer turns kConfigPictures into the config's rows, in table order:
// - image sets: "file,x,y,kind"; the game numbers the sets of each kind from 0 in file
//   order, so the n-th row of a kind below is that kind's index n;
// - items: the item rows name the picture file, its divisions and the icon's number
//   (the item index: all seven items share one sheet, one picture each);
// - class rows: the class picture of each playable class (keyed with (79, 132, 62)).
// The drawing program writes every file listed here under "Img/".
#pragma once

namespace sampledata {

enum class ConfigSection { kImageSet, kItem, kUnitClass };

struct ConfigPicture {
  ConfigSection section;
  int kind;          // image kind of an image set; 7 for items; -1 for class pictures
  const char* file;  // below "./Img/"
  int xDivisions, yDivisions;
  int slot;          // items: item index 0..6 (the icon is picture `slot`); classes: 0..4; else -1
};

// Floor tiles (kind 0): 32 x 24 cells, the top diamond over an 8-pixel side, in two
// rows: 0..7 plain variants of the ground, 8..15 the same ground with a feature (8 cracks
// or roots, 9 moss or frost, 10 pebbles, 11 a worn path, 12 a sunken grate, 13 a glowing
// rune, 14 a dark pit-edge, 15 a raised slab).
// Decorations (kinds 1 and 5 on layer 4, kind 4 on layer 1): 32-pixel-wide pictures
// standing bottom-centre 8 pixels below a cell point like every cell sprite.
// Stage pictures (kind 8): one picture per selectable stage, stage index s is picture s.
inline constexpr ConfigPicture kConfigPictures[] = {
    {ConfigSection::kImageSet, 0, "map/floor_grass.png", 8, 2, -1},   // meadow and earth
    {ConfigSection::kImageSet, 0, "map/floor_stone.png", 8, 2, -1},   // dungeon flagstones
    {ConfigSection::kImageSet, 0, "map/floor_snow.png", 8, 2, -1},    // snow and ice
    {ConfigSection::kImageSet, 0, "map/floor_ember.png", 8, 2, -1},   // volcanic rock
    {ConfigSection::kImageSet, 0, "map/floor_castle.png", 8, 2, -1},  // castle marble and carpet
    // 32 x 48: 0 tree, 1 bush, 2 boulder, 3 stump, 4 tall flowers, 5 mushrooms,
    // 6 crystal, 7 dead tree.
    {ConfigSection::kImageSet, 1, "map/deco_nature.png", 8, 1, -1},
    // 32 x 48: 0 pillar, 1 broken pillar, 2 crate, 3 barrel, 4 statue, 5 brazier,
    // 6 signpost, 7 banner.
    {ConfigSection::kImageSet, 1, "map/deco_ruins.png", 8, 1, -1},
    // 32 x 56 backdrops behind a cell: 0 stone wall facing right, 1 facing left, 2 hedge
    // right, 3 hedge left, 4 ice wall right, 5 ice wall left, 6 iron fence right, 7 left.
    {ConfigSection::kImageSet, 4, "map/backdrop.png", 8, 1, -1},
    // 32 x 24 marks on a floor tile: 0 water flow, 1 puddle, 2 flowers, 3 cracks,
    // 4 rune circle, 5 lava seam, 6 snow drift, 7 fallen leaves.
    {ConfigSection::kImageSet, 5, "map/ground_marks.png", 8, 1, -1},
    // 18 stage pictures of 160 x 120.
    {ConfigSection::kImageSet, 8, "ui/stage_pictures.png", 6, 3, -1},
    // Items 100..106: 32 x 32 icons.
    {ConfigSection::kItem, 7, "obj/items.png", 7, 1, 0},
    {ConfigSection::kItem, 7, "obj/items.png", 7, 1, 1},
    {ConfigSection::kItem, 7, "obj/items.png", 7, 1, 2},
    {ConfigSection::kItem, 7, "obj/items.png", 7, 1, 3},
    {ConfigSection::kItem, 7, "obj/items.png", 7, 1, 4},
    {ConfigSection::kItem, 7, "obj/items.png", 7, 1, 5},
    {ConfigSection::kItem, 7, "obj/items.png", 7, 1, 6},
    // Class pictures: 128 x 160 portraits for the unit status screen.
    {ConfigSection::kUnitClass, -1, "chara/portrait_george.png", 1, 1, 0},
    {ConfigSection::kUnitClass, -1, "chara/portrait_michael.png", 1, 1, 1},
    {ConfigSection::kUnitClass, -1, "chara/portrait_aleksandr.png", 1, 1, 2},
    {ConfigSection::kUnitClass, -1, "chara/portrait_dolgorukii.png", 1, 1, 3},
    {ConfigSection::kUnitClass, -1, "chara/portrait_sable.png", 1, 1, 4},
};

// Resources of the program, written to the resource folder: the window icon (101) and
// the six cursors (108..113, 32 x 32, with the hot spot the cursor points with).
struct ResourcePicture {
  int id;
  const char* file;
  int hotX, hotY;  // -1 for the icon
};

inline constexpr ResourcePicture kResourcePictures[] = {
    {101, "icon_101.png", -1, -1},   {108, "cursor_108.png", 1, 1}, {109, "cursor_109.png", 1, 1},
    {110, "cursor_110.png", 1, 1},   {111, "cursor_111.png", 1, 1}, {112, "cursor_112.png", 1, 1},
    {113, "cursor_113.png", 1, 1},
};

}  // namespace sampledata
