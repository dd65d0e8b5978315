#include "game/shell/stage_scripts.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/battle/unit.h"
#include "game/shell/game.h"
#include "game/shell/game_sound.h"
#include "game/shell/messages.h"
#include "game/shell/novel_engine.h"
#include "media/qzlib.h"

namespace {

constexpr char kNameTableFile[] = "data/directory.txt";

struct EventRange {
  int32_t first, last;
};

// Events that play once in a whole game.
constexpr EventRange kOneShotEvents[] = {{30, 69}, {74, 79}};
// Scenes that replace what shows; every other scene waits behind a running one.
constexpr EventRange kReplacingScenes[] = {{36, 45}, {47, 55}, {60, 60}, {65, 65}, {69, 69},
                                           {74, 74}, {78, 78}, {79, 79}};

bool InRanges(int32_t n, const EventRange* begin, const EventRange* end) {
  return std::any_of(begin, end, [n](const EventRange& r) { return n >= r.first && n <= r.last; });
}

struct MapEvent {
  int32_t map, event;
};

constexpr MapEvent kIntroEvents[] = {{1, 47},  {2, 56},  {3, 57},  {4, 58},  {5, 59},  {6, 61},
                                     {7, 62},  {8, 63},  {9, 64},  {10, 66}, {12, 67}, {13, 68},
                                     {14, 75}, {16, 76}, {17, 77}, {19, 73}};
constexpr MapEvent kEndEvents[] = {{5, 60}, {9, 65}, {13, 69}, {18, 79}, {19, 74}, {22, 78}};
constexpr MapEvent kClearEvents[] = {{1, 36}, {2, 37}, {3, 38}, {4, 39},  {6, 40},
                                     {7, 41}, {8, 42}, {12, 43}, {14, 44}, {16, 45}};
// Maps whose end silences the music.
constexpr int32_t kSilencingMaps[] = {5, 9, 18, 19, 22};

template <size_t N>
int32_t EventOfMap(const MapEvent (&table)[N], int32_t map) {
  for (const MapEvent& entry : table) {
    if (entry.map == map) return entry.event;
  }
  return -1;
}

struct LevelEvent {
  int32_t oldAtMost, newAtLeast, event;
};

constexpr LevelEvent kResultEvents[] = {{1, 2, 30}, {2, 3, 31}, {3, 5, 32}, {5, 7, 33}, {7, 9, 34}, {9, 13, 35}};

struct Objective {
  int32_t maps[6];
  const char* text;
};

// Maps not listed reach the stairs.
constexpr Objective kObjectives[] = {
    {{3, 6, 7, 11, 15, 16}, "敵全滅"},
    {{4, 8, 12}, "敵大将を討伐"},
    {{5, 9, 13, 17}, "松明を全て灯す"},
    {{18}, "ルネへ到達"},
    {{19, 21}, "漏れた闇を全て塞ぐ"},
};
constexpr char kDefaultObjective[] = "階段へ到達";

// The scene played for event 69 depends on the class of the first unit.
constexpr int32_t kClassScenes69[] = {70, 71, 72};

// Clears the click state, loads the scene's script and makes it the current event.
int32_t PlayScene(NovelEngine& engine, int32_t scene, int32_t mode) {
  engine.clickHoldCounter = 0;
  engine.clickFlag = 0;
  std::string path = std::string("scn/") + engine.nameTable[scene];
  // A scene without a name has no line in "data/directory.txt" (a file cut short) or an
  // empty one. It takes the engine's own way all the same, whether it starts now or waits
  // in the queue, under a name that opens no file and says which line is missing: the
  // file error then names that line, where it would name the bare folder.
  if (engine.nameTable[scene][0] == 0) {
    path += FormatMessageText("(%s %d行目にシナリオ名がありません)", kNameTableFile, scene + 1);
  }
  const int32_t result = loadFile(mode, engine, path.c_str());
  engine.eventNumber = scene;
  return result;
}

int32_t SceneOfEvent(int32_t n) {
  if (n != 69 || g_unitList.empty()) return n;
  const int32_t unitClass = g_unitList.front().unitClass;
  return unitClass >= 0 && unitClass < 3 ? kClassScenes69[unitClass] : n;
}

// Fires the event and plays its scene in the mode given.
void FireAndPlay(NovelEngine& engine, int32_t event, int32_t mode) {
  if (FireEvent(event, engine)) PlayScene(engine, SceneOfEvent(event), mode);
}

}  // namespace

void ReadScenarioNameTable(NovelEngine& engine) {
  const FileHandle file = OpenFileForRead(kNameTableFile, 0);
  if (file == 0) return;
  for (char* slot : engine.nameTable) {
    if (ReadFileLine(slot, kNovelNameSize, file) < 0) break;
  }
  FileCloseThunk(file);
}

bool FireEvent(int32_t n, NovelEngine& engine) {
  if (n < 0 || n >= kNovelEventCount) return false;
  if (engine.eventFlags[n] == 0) {
    engine.eventFlags[n] = 1;
    return true;
  }
  return !InRanges(n, std::begin(kOneShotEvents), std::end(kOneShotEvents));
}

int32_t PlayEventScenario(int32_t n, NovelEngine& engine) {
  if (!FireEvent(n, engine)) return 0;
  const int32_t mode = InRanges(n, std::begin(kReplacingScenes), std::end(kReplacingScenes)) ? 1 : 0;
  return PlayScene(engine, SceneOfEvent(n), mode);
}

int32_t LoadStageScript(NovelEngine& engine) {
  char path[32];
  std::snprintf(path, sizeof path, "scn/%02d.txt", static_cast<int>(int64_t{g_scriptIndex} + 1));
  return loadFile(1, engine, path);
}

const char* StageObjective(int32_t map) {
  for (const Objective& objective : kObjectives) {
    if (std::find(std::begin(objective.maps), std::end(objective.maps), map) != std::end(objective.maps) && map != 0) {
      return objective.text;
    }
  }
  return kDefaultObjective;
}

void StartStageScenario(NovelEngine& engine, int32_t map) {
  FireEvent(0, engine);
  PlayScene(engine, 0, 0);
  SetNovelArgs(engine, "s", StageObjective(map));
}

void PlayMapIntroEvent(NovelEngine& engine, int32_t map) {
  const int32_t event = EventOfMap(kIntroEvents, map);
  if (event >= 0) FireAndPlay(engine, event, event == 47 ? 1 : 0);
}

void PlayStageEndEvent(NovelEngine& engine, int32_t map) {
  const int32_t event = EventOfMap(kEndEvents, map);
  if (event >= 0) FireAndPlay(engine, event, 1);
  if (std::find(std::begin(kSilencingMaps), std::end(kSilencingMaps), map) != std::end(kSilencingMaps)) {
    SetBgm(g_game, kSilence);
  }
}

void PlayStageClearEvent(NovelEngine& engine, int32_t map) {
  const int32_t event = EventOfMap(kClearEvents, map);
  if (event < 0) return;
  if (map == 1 || map == 2) {
    PlayEventScenario(event, engine);
  } else {
    FireAndPlay(engine, event, 1);
  }
}

void PlayResultEvents(NovelEngine& engine, int32_t oldLevel, int32_t newLevel) {
  if (oldLevel >= newLevel) return;
  for (const LevelEvent& entry : kResultEvents) {
    if (oldLevel <= entry.oldAtMost && newLevel >= entry.newAtLeast) FireAndPlay(engine, entry.event, 0);
  }
}
