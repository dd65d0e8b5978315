/*
 * Reads one enemy's row from the config file: each call opens the file anew, seeks to
 * g_parameterSectionStart, skips n lines and parses the next one.
 */
#include <cstdio>

#include "game/battle/data_rows.h"
#include "game/battle/enemy.h"
#include "game/shell/messages.h"

namespace {

constexpr char kConfigFile[] = "data/config.csv";
constexpr int kRowSize = 128;

}  // namespace

int32_t g_parameterSectionStart;
int32_t g_parameterRowCount;

EnemyParameter GetParameter(int32_t n) {
  EnemyParameter row{};
  row.rowNumber = n;
  const FileHandle file = OpenFileForRead(kConfigFile, 0);
  // Without the file the row carries only its number.
  if (file == 0) {
    LogAndShowText("GetParameter:コンフィグ読み込みエラー");
    return row;
  }
  FileSeekThunk(file, g_parameterSectionStart, 0);
  for (int32_t i = 0; i < n; ++i) {
    if (!SkipWholeLine(file)) break;
  }
  char line[kRowSize] = "";
  ReadFileLine(line, kRowSize, file);
  char name[kRowSize] = "";
  // Fields the line lacks keep the values row{} gave; the name's width of 127 leaves room for the
  // terminator in its 128-byte buffer.
  std::sscanf(line, "%127[^,],%d,%d,%d,%d,%d,%d,%d,%d", name, &row.hp, &row.secondValue, &row.attack, &row.defence,
              &row.fifthValue, &row.actionsPerTurn, &row.attackShape, &row.moveShape);
  CopyTextField(row.name, sizeof row.name, name);
  FileCloseThunk(file);
  return row;
}
