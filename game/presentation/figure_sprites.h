// The figures' sprites: a playable unit, an enemy and a boss each stand on the field as
// an Animation showing the idle picture of their facing, drawn from their sprite set.
#pragma once

class Boss;
struct EnemyRecord;
struct UnitRecord;

// The unit's idle picture on its cell (layer 9, picture kind 2, index = its class).
void LoadCharaSprites(const UnitRecord& unit);
// The enemy's idle picture on its cell (layer 8, picture kind 3, index = its kind, which
// is its sprite-set index); the dragon (25) always shows its one picture.
void AddEnemyAnimation(const EnemyRecord& enemy);
// The boss's idle picture on its cell (layer 7, picture kind 11, index = its kind), dimmed,
// in front of the figures of its cell; the dragon brings its fog. On map 17 and from map
// 20 on, every boss but the Princess starts hidden. A boss kind without a picture (the
// Dammy, kind 6) shows nothing.
void LoadBossSprites(const Boss& boss);
