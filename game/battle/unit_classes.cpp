#include "game/battle/unit.h"

#include <cstdio>
#include <cstring>

#include "game/battle/data_rows.h"
#include "game/shell/messages.h"

namespace {

constexpr int kClassLineSize = 128;
constexpr int kFieldSize = kClassLineSize;
constexpr int kPictureNameSize = 64;
// The graph table holds no more handles than this.
constexpr int64_t kMostPictures = 32768;
// The class pictures are keyed on this colour; everything else the game loads on the
// ordinary key.
constexpr int kClassKey[3] = {79, 132, 62};
constexpr int kOrdinaryKey[3] = {255, 0, 128};

// The columns of one class row; fields the row does not reach stay 0.
struct ClassRow {
  char name[kFieldSize];
  char picture[kFieldSize];
  int xDivisions, yDivisions;
  int hp, mp, attack, unused;
  double damageReduction;
  int actionsPerTurn, attackShape, moveShape;
};

// The row's columns; `values` (when given) gets how many were read.
ClassRow ParseClassRow(const char* line, int* values = nullptr) {
  ClassRow row{};
  const int read =
      std::sscanf(line, "\n%127[^,],%127[^,],%d,%d,%d,%d,%d,%d,%lf,%d,%d,%d", row.name, row.picture,
                  &row.xDivisions, &row.yDivisions, &row.hp, &row.mp, &row.attack, &row.unused, &row.damageReduction,
                  &row.actionsPerTurn, &row.attackShape, &row.moveShape);
  if (values != nullptr) *values = read;
  return row;
}

void DeletePictures(UnitClassEntry& unitClass) {
  for (int32_t handle : unitClass.pictureHandles) {
    if (handle != -1) DeleteGraphHandle(handle, 0);
  }
  unitClass.pictureHandles.clear();
  unitClass.pictureCount = 0;
}

// Cuts the sheet into the class's handles; false when it does not load.
bool LoadPictures(UnitClassEntry& unitClass, const char* path, int xDivisions, int yDivisions) {
  const int64_t count = int64_t{xDivisions} * yDivisions;
  if (xDivisions < 1 || yDivisions < 1 || count > kMostPictures) {
    unitClass.pictureHandles.assign(1, -1);
    return false;
  }
  unitClass.pictureCount = static_cast<int32_t>(count);
  unitClass.pictureHandles.assign(static_cast<size_t>(count), -1);

  // One picture's size comes from the whole image, loaded once for it.
  const int whole = LoadImageAsGraph(path, 0);
  int width = 0;
  int height = 0;
  if (whole != -1) {
    QueryGraphExtent(whole, &width, &height);
    DeleteGraphHandle(whole, 0);
  }
  unitClass.pictureWidth = width / xDivisions;
  unitClass.pictureHeight = height / yDivisions;

  SetTransparentColor(kClassKey[0], kClassKey[1], kClassKey[2]);
  bool loaded;
  if (count == 1) {
    unitClass.pictureHandles[0] = LoadImageAsGraph(path, 0);
    loaded = true;
  } else {
    loaded = LoadDividedGraph(path, static_cast<int>(count), xDivisions, yDivisions, unitClass.pictureWidth,
                              unitClass.pictureHeight, unitClass.pictureHandles.data(), 0) == 0;
    // A cut that failed part way keeps none of its handles.
    if (!loaded) {
      for (int32_t& handle : unitClass.pictureHandles) {
        if (handle != -1) DeleteGraphHandle(handle, 0);
        handle = -1;
      }
    }
  }
  SetTransparentColor(kOrdinaryKey[0], kOrdinaryKey[1], kOrdinaryKey[2]);
  return loaded && unitClass.pictureHandles[0] != -1;
}

}  // namespace

void FreeClassPictures() {
  for (UnitClassEntry& unitClass : g_unitClassTable) DeletePictures(unitClass);
}

void SkipLineBeforeClasses(FileHandle file) {
  const int32_t start = FileTellThunk(file);
  char line[kClassLineSize] = "";
  const int length = ReadFileLine(line, kClassLineSize, file);
  FileSeekThunk(file, start, 0);
  // A class row has a number where a line of column names has the third one's name.
  int values = 0;
  ParseClassRow(line, &values);
  if (length < 0 || values < 3) SkipWholeLine(file);
}

void ReadUnitClasses(FileHandle file) {
  SkipLineBeforeClasses(file);
  for (UnitClassEntry& unitClass : g_unitClassTable) {
    char line[kClassLineSize] = "";
    ReadFileLine(line, kClassLineSize, file);
    const ClassRow row = ParseClassRow(line);

    CopyTextField(unitClass.name, sizeof unitClass.name, row.name);
    unitClass.hp = row.hp;
    unitClass.mp = row.mp;
    unitClass.attack = row.attack;
    unitClass.damageReduction = row.damageReduction;
    unitClass.actionsPerTurn = row.actionsPerTurn;
    unitClass.attackShape = row.attackShape;
    unitClass.moveShape = row.moveShape;

    char picture[kPictureNameSize];
    CopyTextField(picture, sizeof picture, row.picture);
    const std::string path = FormatMessageText("%s%s", "./Img/", picture);

    // The pictures of the previous stage load go first, so that a long game does not fill
    // the graph table.
    DeletePictures(unitClass);
    unitClass.pictureWidth = 0;
    unitClass.pictureHeight = 0;
    if (!LoadPictures(unitClass, path.c_str(), row.xDivisions, row.yDivisions)) {
      LogAndShowText(FormatMessageText(" %s 読み込みエラー", path.c_str()).c_str());
    }
  }
}
