// The stage's kill list: the enemies removed as defeated, counted per kind in the order
// of their first kill.
#pragma once

struct EnemyRecord;
struct StageController;

void CountKill(StageController& controller, const EnemyRecord& enemy);
