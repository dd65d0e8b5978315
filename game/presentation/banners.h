// Banners, damage numbers and pop-ups: the short-lived pictures of a stage. The turn and
// phase banners, the game-over picture, damage numbers, a picked-up item and the pop-ups
// of skills and items go into the overlay list, which is stepped every frame; the
// stage-goal icon stands in the static list.
#pragma once

#include <cstdint>

// Banner kinds.
constexpr int32_t kBannerCommand = 0;
constexpr int32_t kBannerEnemyPhase = 1;
constexpr int32_t kBannerTurnEnd = 2;
constexpr int32_t kBannerUnitMoved = 3;
constexpr int32_t kBannerVictory = 4;
constexpr int32_t kBannerGameOver = 5;

// Kinds 0..3 cross the screen from right to left and go; the victory banner (4) fades
// in and stays; the game-over picture (5) fades in, stays 100 steps and goes.
void ShowBanner(int32_t kind);
// Replaces the stage-goal icon in the top-left corner by the map's own, if it has one.
void ShowStageGoalBanner(int32_t mapNumber);
// The value in digits centred over the cell, rising and then gone; a negative value
// shows 0.
void ShowDamageNumber(int32_t value, int32_t column, int32_t row);
// The item's picture (item ids 100..106) rising from the cell; nothing for an item
// without a picture.
void ShowItemPickUp(int32_t itemId, int32_t column, int32_t row);
// The pop-up picture of that kind rising over the cell.
void ShowPopUp(int32_t kind, int32_t column, int32_t row);
