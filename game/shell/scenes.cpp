/*
 * Each frame, UpdateScene draws the static and field lists and the buttons, advances the scenario
 * engine and steps the animations, then hands over to RunScene, which dispatches on game.scene.
 * Whether a scene step runs depends on the gate state that StepAnimations feeds. A scene is
 * entered anew whenever game.scene differs from game.previousScene, so a scene switches by writing
 * game.scene; the next step then runs the new scene's entry actions. The title menu builds its
 * buttons on entry and answers clicks afterwards, while the intro first queues the title pictures'
 * motions and then draws a growing white flash.
 */
#include "game/shell/scenes.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"
#include "game/battle/stage_flow.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/motion_queue.h"
#include "game/shell/backgrounds.h"
#include "game/shell/buttons.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"
#include "game/shell/mouse.h"
#include "game/shell/novel_engine.h"
#include "game/shell/save_file.h"
#include "game/shell/stage_progress.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

// Starts open, so the first frame's scene step runs unless StepAnimations reports the lists busy
// at once.
uint8_t g_animationGateOpen = 1;

namespace {

// Index into game.soundRequests for the menu effect.
constexpr int32_t kMenuSound = 34;  // effect 1034
constexpr int32_t kOpeningEvent = 82;
constexpr int32_t kTitleMusic = 0;
constexpr int32_t kGalleryMusic = 14;
constexpr int32_t kTitleBackground = 7;

// The intro's flash: a square of the title picture growing from (442, 88) while the white
// rises to kIntroPeak, then the white falls away.
constexpr int32_t kIntroPeak = 170;
// level is the blend level of the white box; phase is 0 while it rises, 1 while it falls and 2 for
// the last step; steps counts growth frames and sets the square's side.
struct IntroState {
  int32_t level = 0, phase = 0, steps = 0;
};
// One intro state for the whole program; it returns to its defaults when the intro ends, so a
// later intro starts from nothing.
IntroState g_intro;

// Only raises the request flag of slot n; playing it is left to the code that reads
// game.soundRequests.
void RequestSound(Game& game, int32_t n) { game.soundRequests[n] = 1; }

// Relies on the engine states from reading to click-wait being consecutive values; anything
// outside that range counts as no scenario.
bool ScenarioPlaying(const NovelEngine& engine) {
  return engine.state >= kNovelReading && engine.state <= kNovelClickWait;
}

// On entry it only sets up the title pictures; every later call draws one flash step, and those
// calls come only when UpdateScene's gate lets the scene run.
void RunIntro(Game& game, bool entering) {
  if (entering) {
    ShowTitleScreen();
    return;
  }
  IntroState& s = g_intro;
  // Worked trace: level climbs 6 a step, so after 29 steps it reaches 174 and the square is 45*29
  // = 1305 pixels wide; the next call takes it to 169, under the peak, and the call after that
  // ends the intro.
  if (s.phase == 0 && s.level < kIntroPeak) {
    s.steps += 1;
    const int32_t w = 45 * s.steps;
    // Source and destination corners match, so the square shows the part of the picture lying
    // under it; at 2 steps the side is 90 and the corner is (397, 43).
    const int32_t left = 442 - w / 2, top = 88 - w / 2;
    DrawGraphPart(left, top, left, top, w, w, GetImageHandleByKey(13, 120, 120, 0), 1, 0);
    s.level += 6;
  } else if (s.phase == 0 || s.phase == 1) {
    s.phase = 1;
    s.level -= 5;
    if (s.level < kIntroPeak) s.phase = 2;
  } else {
    // Resets the state and hands over to the title, whose entry actions run on the next scene step
    // because previousScene is still the intro.
    s = IntroState{};
    RemoveButtons(5, -1);
    game.scene = kSceneTitle;
    SelectBlendMode(0, 0);
  }
  SelectBlendMode(2, s.level);
  DrawBoxShape(0, 0, g_screenWidth, g_screenHeight, g_standardColours[kWhite], 1);
  // The flash is added over this frame only; what the next frame draws blends as usual.
  SelectBlendMode(0, 0);
}

// Title entry resets everything a new game starts from, on top of ResetStageData, before building
// the menu, so returning to the title discards the progress held in memory.
void EnterTitle(Game& game) {
  ResetStageData();
  std::fill(std::begin(g_levelCap), std::end(g_levelCap), 1);
  std::fill(std::begin(g_itemState.held), std::end(g_itemState.held), 0);
  std::fill(std::begin(g_bonusUnlocked), std::end(g_bonusUnlocked), 0);
  game.novel.clickFlag = 0;
  std::fill(std::begin(game.novel.eventFlags), std::end(game.novel.eventFlags), 0);
  ResetNovel(game.novel);
  RemoveButtons(5, -1);
  SetMouseCursor(1);
  ShowBackground(kTitleBackground);
  SetBgm(game, kTitleMusic);
  TitleMenu(1);
}

// Event 82 lies outside the one-shot ranges, so a repeat still fires; the script is "scn/" plus
// its name-table entry, loaded in mode 1, the mode the replacing scenes use.
void StartOpeningScenario(Game& game) {
  NovelEngine& engine = game.novel;
  if (!FireEvent(kOpeningEvent, engine)) return;
  engine.clickHoldCounter = 0;
  engine.clickFlag = 0;
  // Room for the 4 characters of "scn/" plus the name field; snprintf cuts a longer result short
  // rather than overrunning.
  char path[4 + kNovelNameSize];
  std::snprintf(path, sizeof path, "scn/%s", engine.nameTable[kOpeningEvent]);
  loadFile(1, engine, path);
  engine.eventNumber = kOpeningEvent;
}

// While the scenario plays, the screen is blacked out under it each step; once the engine leaves
// the playing states, the scene moves to stage select.
void RunScenarioScreen(Game& game) {
  if (!ScenarioPlaying(game.novel)) {
    game.scene = kSceneStageSelect;
    return;
  }
  DrawBoxShape(0, 0, g_screenWidth, g_screenHeight, g_standardColours[kBlack], 1);
  AdvanceNovel(game.novel);
}

// Runs one step of the scene; a scene entered anew runs its entry actions first.
void RunScene(Game& game) {
  // entering compares with the scene of the last completed step, so a scene that changes
  // game.scene itself has the new scene entered on the following step.
  const int32_t scene = game.scene;
  const bool entering = scene != game.previousScene;
  switch (scene) {
    case kSceneIntro:
      RunIntro(game, entering);
      break;
    case kSceneTitle:
      if (entering) {
        EnterTitle(game);
      } else {
        TitleMenu(0);
      }
      break;
    case kSceneStage:
      // Entering the stage restarts its state machine at 1; RunStageState returns the scene for
      // the next step.
      if (entering) game.stage.state = 1;
      game.scene = RunStageState(game.stage);
      break;
    // Since previousScene becomes 4, the title is then entered anew and EnterTitle resets the
    // game.
    case kScenePlaceholder:
      LogAndShowText("未実装です");
      RemoveButtons(5, -1);
      game.scene = kSceneTitle;
      break;
    case kSceneGallery:
      RunGalleryScene(game, entering);
      break;
    case kSceneEncyclopedia:
      RunEncyclopediaScene(game, entering);
      break;
    case kSceneStageSelect:
      RunStageSelectScene(game, entering);
      break;
    case kSceneUnitStatus:
      RunUnitStatusScene(game, entering);
      break;
    case kSceneExit:
      g_exitFlag = 1;
      break;
    case kSceneScenario:
      RunScenarioScreen(game);
      break;
    // An unknown scene number raises the error flag and returns before previousScene is updated.
    default:
      ShowMessage(scene, 255, "例外が発生しました");
      g_errorFlag = 1;
      return;
  }
  game.previousScene = scene;
}

}  // namespace

void UpdateScene(Game& game) {
  UpdateSoundSlots(game);
  DrawAnimationList(game.staticList);
  // The field list is drawn only on the stage and in the encyclopedia.
  if (game.scene == kSceneStage || game.scene == kSceneEncyclopedia) DrawAnimationList(game.fieldList);
  // The overlay list is not drawn here: the frame draws it once, after this step has
  // moved it, above everything else. Drawn here as well, before the step, a sliding
  // banner left a strip of its previous place beside its new one.
  if (game.novel.state != kNovelClickWait) {
    // While the scenario waits for a click, UpdateButtons is skipped; the buttons are still drawn,
    // with 0 instead of 1.
    UpdateButtons();
    DrawButtons(1);
  } else {
    DrawButtons(0);
  }
  AdvanceNovel(game.novel);
  // Gate rule: when open, a busy report closes it and skips this step; when closed, steps stay
  // skipped until kGateIdleStepped, which reopens it and runs the scene in the same frame. Any
  // other report with the gate open runs the scene.
  const int32_t gate = StepAnimations();
  if (g_animationGateOpen) {
    if (gate == kGateBusy) {
      g_animationGateOpen = 0;
      return;
    }
  } else {
    if (gate != kGateIdleStepped) return;
    g_animationGateOpen = 1;
  }
  RunScene(game);
}

void TitleMenu(int32_t build) {
  Game& game = g_game;
  const uint32_t white = g_standardColours[kWhite];
  if (build == 1) {
    g_buttonList.push_back(MakeButton(0, 160, "はじめから", 3, 320, 0, 1, white));
    // The save counts as present when the file "save" opens for reading; the answer stays in
    // g_savePresent for the gallery and encyclopedia clicks handled on later steps.
    std::FILE* save = std::fopen("save", "r");
    g_savePresent = save != nullptr ? 1 : 0;
    if (save != nullptr) {
      std::fclose(save);
      g_buttonList.push_back(MakeButton(0, 0, "続きから", 6, 0, 0, 1, white));
    }
    g_buttonList.push_back(MakeButton(0, 0, "画像閲覧", 4, 0, 0, 1, white));
    g_buttonList.push_back(MakeButton(0, 0, "敵図鑑", 5, 0, 0, 1, white));
    g_buttonList.push_back(MakeButton(0, 0, "終了", 1, 0, 0, 1, white));
    return;
  }
  // No click, or an id without a case, leaves the scene unchanged.
  switch (GetClickedButtonId()) {
    case 1:
      game.scene = kSceneExit;
      RequestSound(game, kMenuSound);
      break;
    case 3:
      StartOpeningScenario(game);
      game.scene = kSceneScenario;
      game.stage.state = 2;
      RemoveButtons(5, -1);
      RequestSound(game, kMenuSound);
      SetBgm(game, kSilence);
      break;
    case 4:
    case 5:
      // GetClickedButtonId is read again here and is expected to give the same id as the switch.
      game.scene = GetClickedButtonId() == 4 ? kSceneGallery : kSceneEncyclopedia;
      if (g_savePresent) ReadSave();
      RemoveButtons(5, -1);
      SetBgm(game, kGalleryMusic);
      break;
    case 6:
      game.scene = kSceneStageSelect;
      game.stage.state = 7;
      // No g_savePresent check is needed here, because button 6 only exists when the save opened
      // at build time.
      ReadSave();
      RemoveButtons(5, -1);
      RequestSound(game, kMenuSound);
      break;
    default:
      break;
  }
}

// Registers the pictures under keys 12 and 13 and appends four animations to the overlay list, all
// centred horizontally and starting at brightness 0.
void ShowTitleScreen() {
  RegisterImage("UI/brackwell-logo1-vesk.png", 1, 1, 12, 100, 100);
  const ImageRecordPosition strips = RegisterImage("UI/title_01.png", 1, 1, 13, 100, 100);
  AddRecordSubPicture(0, 519, strips);
  AddRecordSubPicture(15, 259, strips);
  RegisterImage("UI/title_02.png", 1, 1, 13, 120, 120);

  const int32_t centreX = g_screenWidth / 2, centreY = g_screenHeight / 2;
  struct Placed {
    int32_t kind, index, variant, frame, depth, y;
  };
  // Pictures stand on their bottom centre: the logo centred on the screen, the two title
  // strips 70 pixels above and below its middle. A picture waiting to fade in is drawn at
  // brightness 0, black: the strips, whose rows reach into the logo's, lie below it, so
  // that they never cover its lettering while it shows (it has gone before they fade in).
  int logoHeight = 0;
  // The logo's y is its bottom edge, so adding half its height centres it: a 200-pixel logo on a
  // 600-pixel screen gets a bottom at 400.
  QueryGraphExtent(GetImageHandleByKey(12, 100, 100, 0), nullptr, &logoHeight);
  const Placed placed[] = {
      {12, 100, 100, 0, 3, centreY + logoHeight / 2},
      {13, 100, 100, 1, 1, centreY - 70},
      {13, 100, 100, 2, 2, centreY + 70},
      {13, 120, 120, 0, 0, g_screenHeight},
  };
  AnimationList& list = *g_overlayList;
  for (const Placed& p : placed) {
    Animation animation = ConstructAnimation(p.depth, 0, p.kind, p.frame, p.index, p.variant, -1, -1);
    animation.x = centreX;
    animation.y = p.y;
    animation.brightness = 0;  // faded in by its motions
    list.push_back(std::move(animation));
  }
  // The four animations just appended are the last four entries, taken back in the order of
  // placed[], which decides which one is the logo.
  auto at = std::prev(list.end(), 4);
  Animation& logo = *at++;
  Animation& firstStrip = *at++;
  Animation& secondStrip = *at++;
  Animation& title = *at;
  // The queues total 298 steps for the logo, 435 and 436 for the strips and 673 for the title, so
  // the title's queue is the last to end.
  QueueMotionWait(logo, 149);
  QueueMotionFade(logo, 10, 0, 255);
  QueueMotionWait(logo, 129);
  QueueMotionFade(logo, 10, 255, 100);
  QueueMotionEnd(logo);
  QueueMotionWait(firstStrip, 326);
  QueueMotionFade(firstStrip, 10, 0, 255);
  QueueMotionWait(firstStrip, 36);
  QueueMotionWait(firstStrip, 53);
  QueueMotionFade(firstStrip, 10, 255, 100);
  QueueMotionEnd(firstStrip);
  QueueMotionWait(secondStrip, 363);
  QueueMotionFade(secondStrip, 10, 0, 255);
  QueueMotionWait(secondStrip, 53);
  QueueMotionFade(secondStrip, 10, 255, 100);
  QueueMotionEnd(secondStrip);
  // The title picture only keeps time: the intro's flash draws it once the others are done.
  title.visible = 0;
  QueueMotionWait(title, 447);
  QueueMotionWait(title, 27);
  QueueMotionWait(title, 199);
  QueueMotionEnd(title);
  SortAnimationList(list);
}

// Empties the three animation lists and all pictures and rereads the config. It then resets
// progress: map 1 becomes highest and current, every map's winning class becomes 5 (none), clears
// go to zero, only the first character stays joined, level caps go to 1 and no enemy kinds are
// met.
void ResetStageData() {
  Game& game = g_game;
  ClearAnimationList(game.staticList);
  ClearAnimationList(game.fieldList);
  ClearAnimationList(game.overlayList);
  FreeAllImages();
  ReadConfig();
  game.highestMap = 1;
  game.stage.mapNumber = 1;
  game.chosenCharacter = 0;
  game.chosenLevel = 1;
  for (int32_t map = 1; map <= kMapCount; ++map) SetClearingClass(game, map, 5);
  std::fill(std::begin(game.clearCount), std::end(game.clearCount), 0);
  const int32_t joined[kCharacterCount] = {1, 0, 0, 0, 0};
  std::copy(std::begin(joined), std::end(joined), std::begin(g_characterJoined));
  std::fill(std::begin(g_levelCap), std::end(g_levelCap), 1);
  std::fill(std::begin(game.enemyKindsMet), std::end(game.enemyKindsMet), 0);
  g_progressWord = 0;
}

void SetGameWindowTitle() { SetMainWindowTitle("Corvane"); }
