// The scene dispatcher and the scenes of the game object: 1 intro, 2 title, 3 stage,
// 4 placeholder, 5 gallery, 6 enemy encyclopedia, 7 stage select, 8 unit status, 9 exit,
// 10 scenario screen. Once per frame the dispatcher updates the sound, draws the lists and
// the buttons, advances the scenario engine, steps the animations and runs the current
// scene, unless a motion started before is still playing.
#pragma once

#include <cstdint>

struct Game;

constexpr int32_t kSceneIntro = 1;
constexpr int32_t kSceneTitle = 2;
constexpr int32_t kSceneStage = 3;
constexpr int32_t kScenePlaceholder = 4;
constexpr int32_t kSceneGallery = 5;
constexpr int32_t kSceneEncyclopedia = 6;
constexpr int32_t kSceneStageSelect = 7;
constexpr int32_t kSceneUnitStatus = 8;
constexpr int32_t kSceneExit = 9;
constexpr int32_t kSceneScenario = 10;

// The animation gate: open while scene steps may run; it closes when a step finds the
// lists busy and opens again once both stepped lists are idle.
extern uint8_t g_animationGateOpen;

void UpdateScene(Game& game);

// The title menu's buttons (build 1) or its answer to a click (build 0).
void TitleMenu(int32_t build);
// The intro's pictures and the motions that fade them in and out.
void ShowTitleScreen();
// The new-game defaults: lists and pictures cleared, the config read, progress back to
// its start.
void ResetStageData();
void SetGameWindowTitle();

// The scenes of their own files.
void RunGalleryScene(Game& game, bool entering);
// The thumbnails of the unlocked bonus pictures.
void GalleryPage(Game& game);
void RunEncyclopediaScene(Game& game, bool entering);
// What ShowEncyclopediaEnemy does besides placing and turning the first display enemy.
constexpr int32_t kEncyclopediaAddEnemy = 1;  // the shown kind's enemy joins first
constexpr int32_t kEncyclopediaMoveOff = 2;   // the display enemy steps off the field and goes
void ShowEncyclopediaEnemy(Game& game, int32_t directionCode, int32_t flags);
void RunStageSelectScene(Game& game, bool entering);
// Scene 8: a character and its level are chosen, the stage is loaded, and once the
// scenario playing has ended the stage scene starts on the map's opening scenario.
void RunUnitStatusScene(Game& game, bool entering);
// The buttons of the shown chapter's stages; those not yet open are veiled and inactive.
void MakeStageButtons(Game& game);
