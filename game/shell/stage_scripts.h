// Which scenario plays when: the scenario-name table read at start-up, the one-shot event
// flags, the starters of the event scenes, the stage script and the stage objectives.
// An event number picks a script name from the table ("scn/" + name); its flag keeps a
// one-shot scene from playing twice.
#pragma once

#include <cstdint>

struct NovelEngine;

// The stage index (in the stage flow) or the shown enemy kind (in the enemy book) whose
// text LoadStageScript plays.
extern int32_t g_scriptIndex;

// The 91 names of "data/directory.txt", one a line in event order; a missing file leaves
// the table as it was.
void ReadScenarioNameTable(NovelEngine& engine);
// Test and set of event flag n: true the first time, and at every repeat for the events
// that play every time (all but 30..69 and 74..79). False for a number outside 0..90.
bool FireEvent(int32_t n, NovelEngine& engine);
// Fires event n and plays its scene: replacing what shows for the listed scenes, queued
// behind a running one otherwise. The result of loadFile, or 0 when the event is spent.
// A scene the name table has no name for meets the engine's file error, whose message
// names the line of "data/directory.txt" that is missing or empty.
int32_t PlayEventScenario(int32_t n, NovelEngine& engine);
// "scn/" + "%02d.txt" of the script index + 1, replacing what shows.
int32_t LoadStageScript(NovelEngine& engine);
// Event 0's scene with the map's objective as its argument.
void StartStageScenario(NovelEngine& engine, int32_t map);
void PlayMapIntroEvent(NovelEngine& engine, int32_t map);
// The map's end scene; the music falls silent on the maps that end a chapter, whether the
// scene played or not.
void PlayStageEndEvent(NovelEngine& engine, int32_t map);
void PlayStageClearEvent(NovelEngine& engine, int32_t map);
// The level-up scenes between the levels before and after the experience, in table order.
void PlayResultEvents(NovelEngine& engine, int32_t oldLevel, int32_t newLevel);
// The objective text of a map (CP932).
const char* StageObjective(int32_t map);
