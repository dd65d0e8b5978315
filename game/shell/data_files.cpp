#include "game/shell/data_files.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/shell/game.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"
#include "game/shell/novel_engine.h"
#include "game/shell/stage_scripts.h"

namespace {

constexpr char kConfigError[] = "ReadConfig:コンフィグ読み込みエラー";
constexpr char kImageSection[] = "画像";
constexpr char kItemSection[] = "アイテム";
constexpr char kMapOpenError[] = "map:ファイルが開けません";
constexpr char kBrokenMap[] = "マップデータが壊れているか、古いデータです";

// The image-set lines and the enemy header are read 128 bytes at a time, a skipped map's
// lines 32.
constexpr int kConfigLineSize = 128;
constexpr int kMapLineSize = 32;

// Set by the config's read when its lines end in LF alone, which one box has named: the
// faults of a map that follow from what was read then are not reported as the map's.
bool g_configLinesEndInLf = false;

// True when the file's lines end in LF alone: it holds an LF and no CR LF. The format's
// readers end a line only at CR LF, so that such a file reads as a few long lines and
// every box from there on names a line that is right. A file of CR LF lines with an LF
// alone somewhere is not one. The file's position is kept.
bool EndsLinesInLfAlone(FileHandle file) {
  const int32_t saved = FileTellThunk(file);
  FileSeekThunk(file, 0, 0);
  char buffer[4096];
  char previous = 0;
  bool lf = false;
  bool crLf = false;
  for (size_t got; !crLf && (got = FileReadThunk(buffer, 1, sizeof buffer, file)) > 0;) {
    for (size_t i = 0; i < got && !crLf; ++i) {
      crLf = buffer[i] == '\n' && previous == '\r';
      lf = lf || buffer[i] == '\n';
      previous = buffer[i];
    }
  }
  FileSeekThunk(file, saved, 0);
  return lf && !crLf;
}

// The box for a data file whose lines end in LF alone.
std::string LfLineEndsText(const char* reader, const char* path) {
  return FormatMessageText("%s:%s の行末が LF だけです\nCR LF で保存してください", reader, path);
}

// The interface pictures every stage uses, registered after the config's own. Each name
// holds one plain backslash after "ui".
struct FixedPicture {
  const char* file;
  int32_t xDivisions, yDivisions, kind, index;
};
constexpr FixedPicture kFixedPictures[] = {
    {"ui\\command_background.png", 3, 3, 9, 1},
    {"ui\\command_background2.png", 3, 3, 9, 2},
    {"ui\\name_background.png", 1, 1, 9, 10},
    {"ui\\arrow.png", 2, 1, 12, 10},
};

// The status panel's name plate and bar strip: pieces 1 and 2 of the name-plate record.
struct FramePiece {
  int32_t sourceY, width, height;
};
constexpr FramePiece kFramePieces[] = {{0, 150, 100}, {100, 100, 118}};

// What a line of the image-set section holds.
enum class ImageLineShape {
  kImageSet,     // a file name and three integers
  kNextSection,  // a count and a comma: the item section's first line
  kDamaged,      // anything else
};

struct ImageLine {
  ImageLineShape shape = ImageLineShape::kDamaged;
  char file[kConfigLineSize] = {};
  int32_t xDivisions = 0, yDivisions = 0, kind = 0;
};

// An image-set line is read by its four values, a name and three integers, as the
// format's reader reads it: whatever follows the kind (a space, a tab, a note column) is
// not asked about. A row of a later section has no number where an image set has its
// first.
ImageLine ParseImageLine(const char* line) {
  ImageLine parsed;
  if (std::sscanf(line, "\n%127[^,],%d,%d,%d", parsed.file, &parsed.xDivisions, &parsed.yDivisions, &parsed.kind) ==
      4) {
    parsed.shape = ImageLineShape::kImageSet;
    return parsed;
  }
  int afterCount = 0;
  if (std::sscanf(line, " %*d,%n", &afterCount) == 0 && afterCount > 0) parsed.shape = ImageLineShape::kNextSection;
  return parsed;
}

// One image-set line: file name, x and y divisions, kind. A kind with no running index
// (outside 0..13) is refused as kinds 2 and 3 are, whose pictures the gallery registers
// itself. A grid of no pictures, or of more than the image table can hold, is refused
// with its line; it keeps its running index, so that the pictures after it keep theirs.
void RegisterImageLine(const ImageLine& line, int32_t lineNumber, int32_t (&running)[kImageKindCount]) {
  const int32_t kind = line.kind;
  if (kind < 0 || kind >= kImageKindCount || kind == 2 || kind == 3) {
    LogAndShowText(FormatMessageText("%sに使われている属性は使えません。。。", line.file).c_str());
    return;
  }
  const int64_t pictures = int64_t{line.xDivisions} * line.yDivisions;
  if (line.xDivisions < 1 || line.yDivisions < 1 || pictures > kMostGridPictures) {
    LogAndShowTextOnce(FormatMessageText("ReadConfig:画像の分割数が不正です\n%s %d行目 (%s %d×%d)", kConfigFilePath,
                                         lineNumber, line.file, line.xDivisions, line.yDivisions));
  } else {
    RegisterImage(line.file, line.xDivisions, line.yDivisions, kind, running[kind], -1);
  }
  running[kind] += 1;
}

// The box for a file that ends before the section does.
std::string SectionCutText(const char* section, LineCounter& lines) {
  return FormatMessageText("ReadConfig:%sの節が途中で切れています\n%s", section, ConfigEndText(lines).c_str());
}

// True, once said, when nothing but white space is left where the section should start.
bool ReportEndBefore(FileHandle file, LineCounter& lines, const char* section) {
  bool atEnd = false;
  lines.LineOfNextValue(FileTellThunk(file), &atEnd);
  if (atEnd) LogAndShowTextOnce(SectionCutText(section, lines));
  return atEnd;
}

// The image-set section: `count` lines from the file's position, the first of them the
// rest of the count's own line. The count is held against the lines: a line that opens
// the item section ends the image sets short of it, and image-set lines past it are read
// as well; either fault is reported once, with its line, and so is a line that is no
// image set, unless it is the last of a file cut short. The file is left at the start of
// the item section. True when the file ends before the count's lines, which is reported.
bool ReadImageSets(FileHandle file, int32_t count) {
  int32_t running[kImageKindCount] = {};
  int32_t read = 0;
  LineCounter lines(file);
  bool ended = false;
  for (;;) {
    const int32_t start = FileTellThunk(file);
    char text[kConfigLineSize];
    if (ReadFileLine(text, sizeof text, file) < 0) {
      ended = true;
      break;
    }
    const ImageLine line = ParseImageLine(text);
    if ((read >= count && line.shape != ImageLineShape::kImageSet) || line.shape == ImageLineShape::kNextSection) {
      FileSeekThunk(file, start, 0);
      break;
    }
    // The file's last line, cut, is not one of the count's: the end is the fault.
    const int32_t lineNumber = lines.LineAt(start);
    if (line.shape == ImageLineShape::kDamaged && lineNumber == lines.LastLine()) continue;
    if (read == std::max(count, 0)) {
      LogAndShowTextOnce(FormatMessageText("ReadConfig:画像の数 %d を超えて画像の行があります\n%s %d行目",
                                           count, kConfigFilePath, lineNumber));
    }
    if (line.shape == ImageLineShape::kImageSet) {
      RegisterImageLine(line, lineNumber, running);
    } else {
      LogAndShowTextOnce(FormatMessageText("ReadConfig:画像の行が読めません\n%s %d行目", kConfigFilePath, lineNumber));
    }
    ++read;
  }
  if (read < count) {
    const std::string where = ended ? ConfigEndText(lines)
                                    : FormatMessageText("%s %d行目で画像の節が終わっています", kConfigFilePath,
                                                        lines.LineAt(FileTellThunk(file)));
    LogAndShowTextOnce(
        FormatMessageText("ReadConfig:画像の数 %d に対して画像の行は %d 行です\n%s", count, read, where.c_str()));
  }
  return ended && read < count;
}

// A section of rows after the items, walked as its readers walk it: its name in the
// boxes; the rows they read, or 0 for rows up to the empty line that ends the section;
// the buffer a row is read in, and whether a longer line is read in parts (the class
// reader's way) rather than whole; the shape of a whole row. A shape is the row's values
// as its reader parses them, each skipped, then %n, which is reached only when every
// value is there. Row `otherRow` has `otherShape`. Rows that their reader parses straight
// off the file instead name the rows it reads and the read that counts their values.
struct RowSection {
  const char* name;
  int32_t rows;
  int lineSize;
  bool inParts;
  const char* shape;
  int32_t otherRow = -1;
  const char* otherShape = nullptr;
  bool (*rowRead)(int32_t row) = nullptr;
  int (*readValues)(FileHandle file) = nullptr;
  int wholeValues = 0;
};

constexpr RowSection kClassRows = {"キャラクター", kUnitClassCount, 128, true,
                                   "\n%*[^,],%*[^,],%*d,%*d,%*d,%*d,%*d,%*d,%*lf,%*d,%*d,%*d%n"};
constexpr RowSection kParameterRows = {"敵", 0, 128, false, "%*[^,],%*d,%*d,%*d,%*d,%*d,%*d,%*d,%*d%n"};
// The object rows are read straight off the file by the library's formatted reader, for
// which an empty text field is still a value; row 0 is read by no kind.
constexpr RowSection kObjectRows = {.name = "特殊オブジェクト",
                                    .rows = 0,
                                    .lineSize = 512,
                                    .inParts = false,
                                    .shape = nullptr,
                                    .rowRead = &IsSpecialObjectRowRead,
                                    .readValues = &ReadSpecialObjectRowValues,
                                    .wholeValues = kSpecialObjectRowValues};
// The lines of the kinds up to the Dark's, the longer one; the Dammy reads nothing of its
// line, which only has to be there for its position.
constexpr RowSection kBossRows = {"ボス", kBossDark + 1, 128, false, "%*[^,],%*[^,],%*d,%*d,%*d,%*lf,%*d%n",
                                  kBossDark, "%*[^,],%*[^,],%*d,%*d,%*d,%*d,%*lf,%*d,%*d,%*d,%*d%n"};

struct SectionWalk {
  bool fileEnded = false;    // before the section does
  int32_t shortRowLine = 0;  // the first row that lacks values; 0 for none
};

// The section's rows from the file's position. A row that lacks values on the file's last
// line is where the file was cut, not a short row.
SectionWalk WalkRows(FileHandle file, LineCounter& lines, const RowSection& section) {
  SectionWalk walk;
  std::vector<char> text(static_cast<size_t>(section.lineSize));
  for (int32_t row = 0; section.rows == 0 || row < section.rows; ++row) {
    const int32_t start = FileTellThunk(file);
    bool lineEnded = false;
    const int length = section.inParts ? ReadFileLine(text.data(), section.lineSize, file)
                                       : ReadWholeLine(text.data(), section.lineSize, file, &lineEnded);
    if (length < 0) {
      walk.fileEnded = true;
      break;
    }
    if (section.rows == 0 && length == 0 && lineEnded) break;
    bool whole = false;
    if (section.readValues != nullptr) {
      if (!section.rowRead(row)) continue;
      const int32_t next = FileTellThunk(file);
      FileSeekThunk(file, start, 0);
      whole = section.readValues(file) == section.wholeValues;
      FileSeekThunk(file, next, 0);
    } else {
      int end = -1;
      std::sscanf(text.data(), row == section.otherRow ? section.otherShape : section.shape, &end);
      whole = end >= 0;
    }
    if (whole) continue;
    const int32_t line = lines.LineAt(start);
    if (line == lines.LastLine()) {
      walk.fileEnded = true;
      break;
    }
    if (walk.shortRowLine == 0) walk.shortRowLine = line;
  }
  return walk;
}

// The rows of the class section (at `classStart`, the line the class reader may drop
// first), the parameter rows, the special-object rows and the boss lines. The first
// section the file ends in is reported and nothing after it; before it, each section's
// first short row.
void CheckRowSections(FileHandle file, int32_t classStart) {
  LineCounter lines(file);
  FileSeekThunk(file, classStart, 0);
  SkipLineBeforeClasses(file);
  const struct {
    const RowSection& rows;
    int32_t start;
  } sections[] = {{kClassRows, FileTellThunk(file)},
                  {kParameterRows, g_parameterSectionStart},
                  {kObjectRows, g_specialObjectSectionStart},
                  {kBossRows, g_bossSectionStart}};
  for (const auto& section : sections) {
    FileSeekThunk(file, section.start, 0);
    const SectionWalk walk = WalkRows(file, lines, section.rows);
    if (walk.fileEnded) {
      LogAndShowTextOnce(SectionCutText(section.rows.name, lines));
      return;
    }
    if (walk.shortRowLine > 0) {
      LogAndShowTextOnce(FormatMessageText("ReadConfig:%sの行の値が足りません\n%s %d行目", section.rows.name,
                                           kConfigFilePath, walk.shortRowLine));
    }
  }
}

// Passes over the rest of the current line unless the position is at a line's start.
void FinishLine(FileHandle file) {
  const int32_t at = FileTellThunk(file);
  if (at <= 0) return;
  char previous = 0;
  FileSeekThunk(file, at - 1, 0);
  if (FileReadThunk(&previous, 1, 1, file) == 1 && previous == '\n') return;
  FileSeekThunk(file, at, 0);
  char rest[kConfigLineSize];
  ReadWholeLine(rest, sizeof rest, file);
}

// A cell of the map's first section that carries a floor picture.
struct FloorCell {
  int32_t column, row, index, frame;
};

// One line of a map section: row, column and up to three values.
struct MapLine {
  int32_t row = 0, column = 0;
  int32_t values[3] = {};
};

// The sections of a map in file order.
enum MapSection {
  kCellSection,         // index, frame, flags
  kPictureSection,      // index, frame: image kind 1 on layer 4
  kUnitSection,         // facing
  kEnemySection,        // kind, facing
  kBackPictureSection,  // index, frame: image kind 4 on layer 1
  kMarkSection,         // index, frame: image kind 5 on layer 4
  kObjectSection,       // kind, subkind
  kBossSection,         // kind, facing
};

// The values after row and column in each section's lines.
constexpr int kValuesPerLine[kMapSectionCount] = {3, 2, 1, 2, 2, 2, 2, 2};

// False when the line does not hold all its numbers (the file ends or breaks there).
bool ReadMapLine(FileHandle file, int values, MapLine& line) {
  int32_t* v = line.values;
  int got = -1;
  switch (values) {
    case 1: got = ReadFileFormatted(file, "%d,%d,%d\n", &line.row, &line.column, &v[0]); break;
    case 2: got = ReadFileFormatted(file, "%d,%d,%d,%d\n", &line.row, &line.column, &v[0], &v[1]); break;
    case 3: got = ReadFileFormatted(file, "%d,%d,%d,%d,%d\n", &line.row, &line.column, &v[0], &v[1], &v[2]); break;
  }
  return got == values + 2;
}

// A count of lines: false when it does not parse, is negative or the file has ended.
bool ReadCount(FileHandle file, const char* format, int32_t& count) {
  count = 0;
  return ReadFileFormatted(file, format, &count) == 1 && count >= 0;
}

// A picture line may name no index beyond the pictures the config registered.
void PlaceCheckedPicture(int32_t layer, int32_t kind, const MapLine& line) {
  if (line.values[0] > static_cast<int64_t>(g_imageTable.size())) {
    HeldBackBoxes held(g_configLinesEndInLf);
    LogAndShowText(kBrokenMap);
    return;
  }
  PlaceCellPicture(layer, kind, line.values[1], line.values[0], 1, line.column, line.row);
}

void ApplyMapLine(int section, const MapLine& line, FieldGrid& grid, std::vector<FloorCell>& floors) {
  if (!IsCellInGrid(line.column, line.row)) {
    LogAndShowText(kBrokenMap);
    return;
  }
  FieldCell& cell = grid.cells[line.row * kGridSize + line.column];
  const int32_t* v = line.values;
  switch (section) {
    case kCellSection:
      cell.flags = static_cast<uint32_t>(v[2]) | kCellUnlit;
      if ((v[2] & kCellFloor) != 0) floors.push_back({line.column, line.row, v[0], v[1]});
      break;
    case kPictureSection:
      PlaceCheckedPicture(4, 1, line);
      break;
    case kUnitSection:
      cell.flags &= ~kCellUnlit;
      g_unitList.push_back(CreateUnit(g_game.chosenCharacter, v[0], line.column, line.row));
      if (g_game.chosenLevel <= 17) SetUnitLevel(g_unitList.back(), g_game.chosenLevel);
      break;
    case kEnemySection:
      AddEnemy(grid, v[0], v[1], line.column, line.row);
      break;
    case kBackPictureSection:
      PlaceCheckedPicture(1, 4, line);
      break;
    case kMarkSection:
      PlaceCheckedPicture(4, 5, line);
      break;
    case kObjectSection:
      AddSpeObj(grid, v[0], v[1], line.column, line.row);
      break;
    case kBossSection:
      AddBoss(v[0], v[1], line.column, line.row);
      break;
  }
}

// An enemy of a kind the config's parameter rows do not hold would stand with no name
// and no values: it is skipped, and its line reported once.
// `start` is where the line's read began.
bool EnemyKindKnown(const MapLine& line, int32_t map, LineCounter& lines, int32_t start) {
  const int32_t kind = line.values[0];
  if (kind >= 0 && kind < g_parameterRowCount) return true;
  HeldBackBoxes held(g_configLinesEndInLf);
  LogAndShowTextOnce(FormatMessageText("map:敵の種類 %d は敵の表にありません\nマップ%d %s %d行目", kind, map,
                                       kMapFilePath, lines.LineOfNextValue(start)));
  return false;
}

// The eight sections of map `map` at the file's position, the first section's count read
// already. False when the file ends or breaks before the last line, which ends the load
// there.
bool ReadMapSections(FileHandle file, int32_t map, int32_t cellCount, FieldGrid& grid,
                     std::vector<FloorCell>& floors) {
  LineCounter lines(file);
  for (int section = kCellSection; section < kMapSectionCount; ++section) {
    int32_t count = cellCount;
    bool whole = section == kCellSection || ReadCount(file, "%d\n", count);
    for (int32_t i = 0; whole && i < count; ++i) {
      MapLine line;
      const int32_t start = FileTellThunk(file);
      whole = ReadMapLine(file, kValuesPerLine[section], line);
      if (whole && section == kEnemySection && !EnemyKindKnown(line, map, lines, start)) continue;
      if (whole) ApplyMapLine(section, line, grid, floors);
    }
    if (section == kCellSection) ComputeGridBounds(grid);
    if (!whole) return false;
    if (section == kObjectSection) {
      PrepareStageObjects();
      PlaceLasersAndFaucets(g_game);
    }
  }
  return true;
}

// Floor pictures of the first section's floor cells, in file order: bright where a unit
// stands, dim where an object stands unless it is of kind 3, subkind 6, dim elsewhere.
void PlaceFloorPictures(const FieldGrid& grid, const std::vector<FloorCell>& floors) {
  for (const FloorCell& floor : floors) {
    const uint32_t flags = GetCellValue(grid, floor.column, floor.row);
    uint8_t dim = 1;
    if ((flags & kCellUnit) != 0) {
      dim = 0;
    } else if ((flags & kCellObject) != 0) {
      dim = IsObjectKind3Sub6At(floor.column, floor.row) ? 0 : 1;
    }
    PlaceCellPicture(kFloorLayer, 0, floor.frame, floor.index, dim, floor.column, floor.row);
  }
}

}  // namespace

int ReadWholeLine(char* buffer, int bufferSize, FileHandle file, bool* ended) {
  if (ended != nullptr) *ended = false;
  int32_t start = FileTellThunk(file);
  const int length = ReadFileLine(buffer, bufferSize, file);
  if (length < 0) return -1;
  // A part that ran up to its CR LF moved the position past both bytes.
  bool done = FileTellThunk(file) - start == length + 2;
  if (ended != nullptr) *ended = done;
  char rest[128];
  while (!done) {
    start = FileTellThunk(file);
    const int part = ReadFileLine(rest, sizeof rest, file);
    if (part < 0) break;
    done = FileTellThunk(file) - start == part + 2;
  }
  return length;
}

int32_t SkipPastEmptyLine(FileHandle file, int bufferSize, int32_t* lines) {
  std::vector<char> line(static_cast<size_t>(bufferSize));
  int32_t before = 0;
  for (;;) {
    bool ended = false;
    const int length = ReadWholeLine(line.data(), bufferSize, file, &ended);
    if (length < 0 || (length == 0 && ended)) break;
    ++before;
  }
  if (lines != nullptr) *lines = before;
  return FileTellThunk(file);
}

int32_t LineCounter::LineAt(int32_t position) {
  if (position < position_) {
    position_ = 0;
    line_ = 1;
  }
  const int32_t saved = FileTellThunk(file_);
  FileSeekThunk(file_, position_, 0);
  char buffer[1024];
  while (position_ < position) {
    const size_t want = static_cast<size_t>(std::min<int32_t>(sizeof buffer, position - position_));
    const size_t got = FileReadThunk(buffer, 1, want, file_);
    if (got == 0) break;
    line_ += static_cast<int32_t>(std::count(buffer, buffer + got, '\n'));
    position_ += static_cast<int32_t>(got);
  }
  FileSeekThunk(file_, saved, 0);
  return line_;
}

int32_t LineCounter::LastLine() {
  const int32_t saved = FileTellThunk(file_);
  FileSeekThunk(file_, 0, SEEK_END);
  const int32_t size = FileTellThunk(file_);
  FileSeekThunk(file_, saved, 0);
  return size > 0 ? LineAt(size - 1) : 1;
}

std::string ConfigEndText(LineCounter& lines) {
  return FormatMessageText("%s %d行目で終わっています", kConfigFilePath, lines.LastLine());
}

int32_t LineCounter::LineOfNextValue(int32_t position, bool* atEnd) {
  const int32_t saved = FileTellThunk(file_);
  FileSeekThunk(file_, position, 0);
  int32_t at = position;
  char c = 0;
  bool read = false;
  while ((read = FileReadThunk(&c, 1, 1, file_) == 1) && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) ++at;
  FileSeekThunk(file_, saved, 0);
  if (atEnd != nullptr) *atEnd = !read;
  return LineAt(at);
}

void ReadConfig() {
  g_parameterRowCount = 0;
  g_configLinesEndInLf = false;
  const FileHandle file = OpenFileForRead(kConfigFilePath, 0);
  if (file == 0) {
    LogAndShowText(FormatMessageText("%s\n%s", kConfigError, kConfigFilePath).c_str());
    return;
  }
  // A config of LF lines is read as the format reads it, in pieces of 127 bytes; what goes
  // wrong from there follows from its line ends, which one box names in place of the rest.
  g_configLinesEndInLf = EndsLinesInLfAlone(file);
  if (g_configLinesEndInLf) LogAndShowTextOnce(LfLineEndsText("ReadConfig", kConfigFilePath));
  const HeldBackBoxes held(g_configLinesEndInLf);
  LineCounter lines(file);
  // Set once the file's end has been reported: the sections after it are not there.
  bool cut = ReportEndBefore(file, lines, kImageSection);
  int32_t count = 0;
  ReadFileFormatted(file, "%d,", &count);
  SetTransparentColor(255, 0, 128);
  cut = ReadImageSets(file, count) || cut;

  if (!cut) cut = ReportEndBefore(file, lines, kItemSection);
  cut = !ReadItemTable(file) || cut;
  // The class reader takes the file at the start of the class section; the item reader
  // stops after the last value it reads, short of that line's end.
  FinishLine(file);
  const int32_t classStart = FileTellThunk(file);
  ReadUnitClasses(file);
  char header[kConfigLineSize];
  ReadWholeLine(header, sizeof header, file);
  g_parameterSectionStart = FileTellThunk(file);
  MarkSpecialObjectSection(file);
  MarkBossSection(file);

  for (const FixedPicture& p : kFixedPictures) RegisterImage(p.file, p.xDivisions, p.yDivisions, p.kind, p.index, -1);
  for (const FramePiece& p : kFramePieces) AddButtonFramePiece(p.sourceY, p.width, p.height);
  if (!cut) CheckRowSections(file, classStart);
  FileCloseThunk(file);
}

bool ReadNameBlocks(FileHandle file, int32_t maps) {
  char line[kMapLineSize];
  for (int32_t map = 0; map < maps; ++map) {
    for (int section = 0; section < kMapSectionCount; ++section) {
      int32_t count = 0;
      if (!ReadCount(file, "%d\n", count)) return false;
      for (int32_t i = 0; i < count; ++i) {
        if (ReadWholeLine(line, sizeof line, file) < 0) return false;
      }
    }
  }
  return true;
}

void LoadMapData(FieldGrid& grid, int32_t map) {
  const FileHandle file = OpenFileForRead(kMapFilePath, 0);
  if (file == 0) {
    LogAndShowText(kMapOpenError);
    return;
  }
  // The maps before this one are passed over line by line, and a line ends only at CR LF:
  // in a file of LF lines no map after the first is found. One box names the line ends,
  // and a load that cannot find its map for them says so again in place of the broken
  // map's box.
  const bool lfLines = EndsLinesInLfAlone(file);
  const bool lfShown = lfLines && LogAndShowTextOnce(LfLineEndsText("map", kMapFilePath));
  // A file that breaks before the map starts, or ends before it, leaves the previous
  // stage as it was.
  int32_t cellCount = 0;
  if (!ReadNameBlocks(file, map > 1 ? map - 1 : 0) || !ReadCount(file, "%d", cellCount)) {
    if (!lfLines || map == 1) {
      LogAndShowText(kBrokenMap);
    } else if (!lfShown) {
      LogAndShowText(LfLineEndsText("map", kMapFilePath).c_str());
    }
    FileCloseThunk(file);
    return;
  }
  ClearBossList();
  ClearAnimationList(*g_staticList);
  ClearAnimationList(*g_fieldList);
  ClearAnimationList(*g_overlayList);
  FreeAllImages();
  ReadConfig();
  ShowStageGoalBanner(map);
  ResetNovel(g_game.novel);
  PlayMapIntroEvent(g_game.novel, map);
  ResetGrid(grid);

  // A map that breaks part way keeps what was read before the break, floors included.
  std::vector<FloorCell> floors;
  if (!ReadMapSections(file, map, cellCount, grid, floors)) LogAndShowText(kBrokenMap);
  PlaceFloorPictures(grid, floors);
  SortAnimationList(*g_fieldList);
  FileCloseThunk(file);
}
