// The full-screen backgrounds: one picture at a time, registered as image (kind 10,
// index 1) and shown by a free picture standing at the bottom centre of the screen in the
// static list. The title, the gallery, the enemy book and every stage choose theirs here.
#pragma once

#include <cstdint>

constexpr int32_t kBackgroundCount = 9;

// Background n (0..8) in place of the one shown, or shown anew; any other n changes
// nothing.
void ShowBackground(int32_t n);
// The background of map 1..22; any other number shows nothing new.
void SelectMapBackground(int32_t map);
