#include "game/battle/map_object.h"

#include <cstdio>
#include <iterator>

#include "game/battle/field_grid.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/object_animations.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/messages.h"
#include "game/shell/stage_progress.h"

namespace {

constexpr char kConfigFile[] = "data/config.csv";
constexpr char kConfigError[] = "AddSpeObj:コンフィグ読み込みエラー";
constexpr char kSubkindError[] = "特殊オブジェクトindex設定エラー";
constexpr char kNoObjectError[] = "該当セルに特殊オブジェクトは無いよ";

constexpr int32_t kItemKind = 2;
constexpr int32_t kTrapKind = 3;
constexpr int32_t kBossObjectKind = 6;
constexpr int32_t kWarp = 4;
constexpr int32_t kFirstItemId = 100;
// Fields of a config row are read up to the formatted reader's own limit.
constexpr int kFieldBufferSize = 512;
// 15 bytes of the name and its terminator.
constexpr int kNameSize = sizeof(SpecialObject::name);

// Where a kind's rows lie after the section start: the first row, and whether the
// subkind counts on from it (then only subkinds 0..last have a row).
struct RowRule {
  int32_t firstRow;
  bool bySubkind;
  int32_t lastSubkind;
};
// Kinds 1..6.
constexpr RowRule kRowRules[] = {
    {1, false, 0},   // bridge piece
    {2, true, 6},    // item box: items 100..106
    {7, true, 8},    // traps, warps, switches
    {16, false, 0},  // goal stairs
    {17, false, 0},  // regeneration point
    {18, true, 8},   // the bosses' objects
};

enum class Shown { kYes, kNo, kWhileOpen, kExceptOnMap13 };

// The sprite of each sort of object (the picture number of the object sheets); a sort
// that is not listed has none. Subkind -1 stands for any.
struct ObjectLook {
  int32_t kind, subkind;
  int32_t picture;
  Shown shown;
};
constexpr ObjectLook kLooks[] = {
    {1, -1, 7, Shown::kYes},  // bridge piece
    {2, -1, 5, Shown::kYes},  // item box
    {3, 0, 0, Shown::kNo},  // damage trap
    {3, 1, 1, Shown::kNo},  // MP trap
    {3, 2, 11, Shown::kYes},  // laser trap
    {3, 3, 2, Shown::kNo},  // stop trap
    {3, 4, 3, Shown::kNo},  // warp
    {3, 5, 5, Shown::kYes},  // standing block
    {3, 7, 0, Shown::kYes},  // open damage trap
    {3, 8, 12, Shown::kExceptOnMap13},  // torch switch
    {4, -1, 6, Shown::kWhileOpen},  // goal stairs
    {5, -1, 4, Shown::kYes},  // regeneration point
    {6, 0, 9, Shown::kYes},  // torch
    {6, 3, 13, Shown::kYes},  // laser switch
    {6, 4, 10, Shown::kYes},  // bridge switch
    {6, 7, 17, Shown::kYes},  // darkness
    {6, 8, 16, Shown::kYes},  // pole
};

// Sound effects that greet an object as it is placed (request byte = effect - 1000).
constexpr int32_t kDarknessSound = 37;
constexpr int32_t kPoleSound = 36;

const ObjectLook* LookOf(int32_t kind, int32_t subkind) {
  for (const ObjectLook& look : kLooks) {
    if (look.kind == kind && (look.subkind == -1 || look.subkind == subkind)) return &look;
  }
  return nullptr;
}

// The row of the kind's object after the section start; -1 when the kind or subkind
// has none.
int32_t ConfigRowOf(int32_t kind, int32_t subkind) {
  if (kind < 1 || kind > static_cast<int32_t>(std::size(kRowRules))) return -1;
  const RowRule& rule = kRowRules[kind - 1];
  if (!rule.bySubkind) return rule.firstRow;
  if (subkind < 0 || subkind > rule.lastSubkind) return -1;
  return rule.firstRow + subkind;
}

// Skips one whole line, however long: up to and over the next CR LF, or to the end.
void SkipLine(FileHandle file) {
  char previous = 0, byte = 0;
  while (FileReadThunk(&byte, 1, 1, file) == 1) {
    if (previous == '\r' && byte == '\n') return;
    previous = byte;
  }
}

bool IsWarp(const SpecialObject& object) { return object.kind == kTrapKind && object.subkind == kWarp; }

// Warps pair in placement order: an even count joins the new warp to the last one before
// it; an odd count leaves it pointing at its own cell.
void PairWarp(SpecialObjectPosition warp) {
  const auto count = std::count_if(g_specialObjectList.begin(), g_specialObjectList.end(), IsWarp);
  warp->partnerColumn = warp->column;
  warp->partnerRow = warp->row;
  if (count % 2 != 0) return;
  for (auto earlier = std::make_reverse_iterator(warp); earlier != g_specialObjectList.rend(); ++earlier) {
    if (!IsWarp(*earlier)) continue;
    earlier->partnerColumn = warp->column;
    earlier->partnerRow = warp->row;
    warp->partnerColumn = earlier->column;
    warp->partnerRow = earlier->row;
    return;
  }
}

struct ConfigRow {
  char name[kFieldBufferSize]{};
  int32_t state = 0;
};

// The row at the file's position; fields the row lacks stay 0. `values` gets how many
// were read.
ConfigRow ReadRowHere(FileHandle file, int& values) {
  ConfigRow out;
  char second[kFieldBufferSize]{};
  int32_t unused[3]{};
  values = ReadFileFormatted(file, "%511[^,],%511[^,],%d,%d,%d,%d", out.name, second, &unused[0], &unused[1],
                             &unused[2], &out.state);
  return out;
}

// The object's row.
ConfigRow ReadConfigRow(FileHandle file, int32_t row) {
  FileSeekThunk(file, g_specialObjectSectionStart, SEEK_SET);
  for (int32_t line = 0; line < row; ++line) SkipLine(file);
  int values = 0;
  return ReadRowHere(file, values);
}

void MakeSprite(SpecialObjectPosition object) {
  const ObjectLook* look = LookOf(object->kind, object->configSubkind);
  if (look == nullptr) return;
  AddObjectAnimationByIter(look->picture, object->column, object->row, object);
  bool shown = true;
  switch (look->shown) {
    case Shown::kYes:
      break;
    case Shown::kNo:
      shown = false;
      break;
    case Shown::kWhileOpen:
      shown = object->state == 1;
      break;
    case Shown::kExceptOnMap13:
      shown = g_game.stage.mapNumber != 13;
      break;
  }
  if (shown) return;
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kObjectLayer, object->column, object->row, &found);
  if (found) sprite->visible = 0;
}

}  // namespace

bool IsSpecialObjectRowRead(int32_t row) {
  return std::any_of(std::begin(kRowRules), std::end(kRowRules), [row](const RowRule& rule) {
    return row >= rule.firstRow && row <= rule.firstRow + (rule.bySubkind ? rule.lastSubkind : 0);
  });
}

int ReadSpecialObjectRowValues(FileHandle file) {
  int values = 0;
  ReadRowHere(file, values);
  return values;
}

void AddSpeObj(FieldGrid& grid, int32_t kind, int32_t subkind, int32_t column, int32_t row) {
  if (IsCellInGrid(column, row)) grid.cells[row * kGridSize + column].flags |= kCellObject;
  SpecialObject record;
  record.column = column;
  record.row = row;
  record.kind = kind;
  record.subkind = kind == kItemKind ? subkind + kFirstItemId : subkind;
  record.configSubkind = subkind;
  g_specialObjectList.push_back(record);
  const SpecialObjectPosition object = std::prev(g_specialObjectList.end());

  const FileHandle file = OpenFileForRead(kConfigFile, 0);
  if (file == 0) LogAndShowText(kConfigError);
  const int32_t configRow = ConfigRowOf(kind, subkind);
  if (configRow < 0) {
    ShowMessage(kind == kItemKind ? 255 : subkind, 255, kSubkindError);
    g_errorFlag = 1;
    if (file != 0) FileCloseThunk(file);
    return;
  }
  if (IsWarp(*object)) PairWarp(object);
  ConfigRow values;
  if (file != 0) {
    values = ReadConfigRow(file, configRow);
    FileCloseThunk(file);
  }
  object->state = values.state;
  object->workValue = 0;
  CopyStringBounded(object->name, values.name, kNameSize);
  if (!IsWarp(*object)) {
    object->partnerColumn = -1;
    object->partnerRow = -1;
  }

  if (kind == kTrapKind && subkind == 7) {
    // The trap the player sets hurts more in the later stage groups: 0, 15, 45, 90, 150.
    const int32_t group = ConvMapToStage(g_game.stage.mapNumber);
    object->state = static_cast<int32_t>(group * (group + 1) * 15 * 0.5);
  }
  if (kind == kBossObjectKind && subkind == 7) g_game.soundRequests[kDarknessSound] = 1;
  if (kind == kBossObjectKind && subkind == 8) g_game.soundRequests[kPoleSound] = 1;
  MakeSprite(object);
}

SpecialObjectPosition GetSpecialObjectAtCell(int32_t column, int32_t row) {
  const SpecialObjectPosition object =
      FindAtCell(g_specialObjectList.begin(), g_specialObjectList.end(), CellKey{column, row});
  if (object == g_specialObjectList.end()) LogAndShowText(kNoObjectError);
  return object;
}

void RemoveSpecialObjectAtCell(FieldGrid& grid, int32_t column, int32_t row) {
  if (GetCellValue(grid, column, row) == 0) return;
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kObjectLayer, column, row, &found);
  if (found) EraseAnimation(*g_fieldList, sprite);
  if (IsCellInGrid(column, row)) grid.cells[row * kGridSize + column].flags &= ~kCellObject;
  const SpecialObjectPosition object =
      FindAtCell(g_specialObjectList.begin(), g_specialObjectList.end(), CellKey{column, row});
  if (object != g_specialObjectList.end()) g_specialObjectList.erase(object);
}

SpecialObjectPosition TakeFlaggedSpecialObject() {
  const SpecialObjectPosition object = std::find_if(g_specialObjectList.begin(), g_specialObjectList.end(),
                                                    [](const SpecialObject& o) { return o.pending != 0; });
  if (object != g_specialObjectList.end()) object->pending = 0;
  return object;
}

bool IsObjectKind3Sub6At(int32_t column, int32_t row) {
  return std::any_of(g_specialObjectList.begin(), g_specialObjectList.end(), [&](const SpecialObject& o) {
    return o.column == column && o.row == row && o.kind == kTrapKind && o.subkind == 6;
  });
}

int32_t CountBossObjectsLeft() {
  return static_cast<int32_t>(std::count_if(g_specialObjectList.begin(), g_specialObjectList.end(),
                                            [](const SpecialObject& o) { return IsTorch(o) && o.state == 0; }));
}

int32_t CountBossObjectsSub7() {
  return static_cast<int32_t>(
      std::count_if(g_specialObjectList.begin(), g_specialObjectList.end(),
                    [](const SpecialObject& o) { return o.kind == kBossObjectKind && o.subkind == 7; }));
}

bool IsBridgePiece(const SpecialObject& object) { return object.kind == 1; }
bool IsTorch(const SpecialObject& object) { return object.kind == kBossObjectKind && object.subkind == 0; }
bool IsLaser(const SpecialObject& object) {
  return object.kind == kBossObjectKind && (object.subkind == 5 || object.subkind == 6);
}
bool IsBridgeSwitch(const SpecialObject& object) { return object.kind == kBossObjectKind && object.subkind == 4; }
bool IsLaserSwitch(const SpecialObject& object) { return object.kind == kBossObjectKind && object.subkind == 3; }
