#include "game/presentation/sprite_sets.h"

namespace {

// The poses that many sets share.
constexpr SpriteSetDescriptor kNoPose{};

constexpr SpriteSetDescriptor EnemyIdle(const char* file) { return {file, 4, 2, 1, {1, -1}}; }

constexpr SpriteSetDescriptor EnemyAttack(const char* file) {
  return {file, 4, 4, 4, {0, 1, 2, 3, 3, 3, 3, 3, -1}};
}

// Eight pictures per facing, the last held for eight more steps.
constexpr SpriteSetDescriptor HeldAttack(const char* file) {
  return {file, 8, 8, 8, {0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, -1}};
}

// An enemy's set from the stem of its two file names.
#define QZ_ENEMY_SET(name) \
  { EnemyIdle("enemy/nomal/" name ".png"), EnemyAttack("enemy/attack/" name "_attack.png"), kNoPose }

// The second pose of the bosses: no file, the idle grid.
constexpr SpriteSetDescriptor kBossSecond{"", 4, 2, 1, {1, -1}};

constexpr SpriteSetDescriptor BossIdle(const char* file) { return {file, 4, 2, 1, {1, -1}}; }

}  // namespace

const SpriteSetDescriptor g_sharedSpriteSets[kSharedSpriteSetCount][kPosesPerSet] = {
    QZ_ENEMY_SET("mikan"),
    QZ_ENEMY_SET("kuroi_nanika"),
    QZ_ENEMY_SET("burnerfly"),
    QZ_ENEMY_SET("yukimidaifuku"),
    QZ_ENEMY_SET("mikan2"),
    QZ_ENEMY_SET("freezerfly"),
    QZ_ENEMY_SET("kuroi_nanika2"),
    QZ_ENEMY_SET("aquasweeper"),
    QZ_ENEMY_SET("kuroi_kora"),
    QZ_ENEMY_SET("ossanman"),
    QZ_ENEMY_SET("ossanman_sub"),
    QZ_ENEMY_SET("deathsweeper"),
    QZ_ENEMY_SET("maskzombi"),
    QZ_ENEMY_SET("togeiwa"),
    QZ_ENEMY_SET("kuroi_nanika3"),
    QZ_ENEMY_SET("kuroi_minigon"),
    QZ_ENEMY_SET("ossanman_hypo"),
    QZ_ENEMY_SET("darkmask"),
    QZ_ENEMY_SET("kuromame"),
    QZ_ENEMY_SET("crimson_boota"),
    QZ_ENEMY_SET("violet_nahgi"),
    QZ_ENEMY_SET("emerald_gekato"),
    QZ_ENEMY_SET("general_boota"),
    QZ_ENEMY_SET("surgent_nahgi"),
    QZ_ENEMY_SET("martial_gekato"),
    // The dragon: one picture per pose.
    {{"enemy/attack/dragon/dragon_n.png", 1, 1, 1, {1, -1}},
     {"enemy/attack/dragon/dragon.png", 1, 1, 1, {1, -1}},
     {"enemy/attack/dragon/dragon7.png", 1, 1, 1, {1, -1}}},
    {{"enemy/nomal/sable_nomal.png", 4, 2, 1, {1, 2, 3, 4, -1}},
     {"chara/sable_run.png", 4, 4, 4, {0, 1, 2, 3, -1}},
     HeldAttack("chara/sable_attack.png")},
};

#undef QZ_ENEMY_SET

const SpriteSetDescriptor g_bossSpriteSets[kBossSpriteSetCount][kPosesPerSet] = {
    {BossIdle("boss/michael_nomal.png"), kBossSecond, HeldAttack("boss/michael_attack.png")},
    {BossIdle("boss/aleksandr_nomal.png"), kBossSecond, HeldAttack("boss/aleksandr_attack.png")},
    {{"boss/dolgorukii_sleep.png", 1, 1, 1, {1, -1}}, kBossSecond, HeldAttack("boss/dolgorukii_attack.png")},
    {BossIdle("boss/dolgorukii_nomal.png"), kBossSecond, HeldAttack("boss/dolgorukii_attack.png")},
    {BossIdle("boss/sable_nomal.png"), kBossSecond, HeldAttack("boss/sable_attack.png")},
    // The dragon: every facing on picture 0; its second pose fills all 22 offsets' room
    // without an end mark.
    {{"enemy\\attack\\dragon\\dragon_n.png", 1, 1, 0, {1, -1}},
     {"enemy\\attack\\dragon\\dragon7.png", 1, 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8}},
     kNoPose},
    {kNoPose, kNoPose, kNoPose},
};
