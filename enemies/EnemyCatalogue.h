#pragma once
// The enemy and turret catalogues: one row per kind, read by create_enemy,
// EnemyMove, createPaoTong, initpaotong and the collision passes.
#include <cstddef>

#include "engine/core/Geometry.h"

namespace enemies {

enum class EnemyClass { Air, Ground, Boss };

// Movement programs of enemies and turrets.
enum class Program {
    PerFrame,   // moved every frame by move(), steered by the variant
    MoveTo,     // move to the end in `speed` seconds, then stand
    Delay1,     // wait 1 s, then move to the end
    Delay10,    // wait 10 s, then move to the end
    LoopRight,  // the right loop figure, then removal
    LoopLeft,   // the same figure mirrored to the left
    LoopWide,   // the wide right loop
    Sway,       // forever: to end + (100, 0) in 2 s, to end - (100, 0) in 2 s
    Stand,      // stays where it was made
};

// What destroying an enemy pays out.
enum class Reward { Small, Medium, Large, Large5, Warship, Boss, Wreck40 };

struct TurretPlacement {
    int kind;
    eng::Vec2 offset;
};

// One volley of an enemy's own fire: bullet offsets from the enemy.
struct Volley {
    int limit = 0;       // fires when the frame counter exceeds this
    int direction = 2;   // enemy-bullet direction
    float step = 0;      // bullet speed
    int count = 0;
    eng::Vec2 offsets[4];
};

struct EnemyKind {
    const char* picture;
    EnemyClass cls;
    float hp[9];                 // starting hit points on stages 1..9
    Program program;
    const TurretPlacement* turrets;
    int turretCount;
    const Volley* fire;          // null: never fires by itself (kind 35 picks by variant)
    Reward reward;
    bool hurtsByTouch;           // its body costs the plane a hit
};

inline constexpr int kEnemyKinds = 40;
// The rows of kinds 1..40 (defined with the catalogue; the look-ups below are inline
// because the per-frame passes ask them for every enemy).
extern const EnemyKind* const kEnemyKindRows;
// Row for kind 1..40; null outside.
inline const EnemyKind* enemyKind(int kind) {
    return (kind < 1 || kind > kEnemyKinds) ? nullptr : &kEnemyKindRows[kind - 1];
}

// 12, 16, 20, 25, 29, 32, 34, 36
inline bool isBossKind(int kind) {
    const EnemyKind* k = enemyKind(kind);
    return k && k->cls == EnemyClass::Boss;
}
// Not removed for leaving the map (15 and the bosses).
inline bool leavesMapFreely(int kind) { return kind == 15 || isBossKind(kind); }
float enemyHitPoints(int kind, int stage); // table value, before the membership halving
// The own-fire volley of an enemy kind and variant, null when it does not fire.
const Volley* enemyVolley(int kind, int variant);
// Shadow offset in the enemy's own space and shadow scale.
eng::Vec2 shadowOffset(int kind, eng::Size content);
float shadowScale(int kind);
const char* shadowPicture(int kind);
int batchZ(int kind);

// ---------------- turrets ----------------
enum class TurretFire {
    None,
    Timer,      // every 201 - 15 x stage frames, bullet step = stage
    Burst,      // ten shots 10 frames apart every 201 frames
    Fixed,      // every `period` frames with a fixed step
    DoorLeft,   // slides left past its threshold, fires from 25 points to its right
    DoorRight,  // slides right, fires from 25 points to its left
};

struct TurretKind {
    const char* picture;
    int hp[9];
    Program program;   // MoveTo, Delay1, Delay10 or Sway
    bool aims;
    bool mirrored;
    TurretFire fire;
    int period;        // Fixed: frames per shot; doors: the threshold
    float step;        // Fixed: bullet step
    bool rangeChecked; // removed when it leaves the screen (kinds 1-7 and 14)
};

inline constexpr int kTurretKinds = 30;
extern const TurretKind* const kTurretKindRows;
inline const TurretKind* turretKind(int kind) {
    return (kind < 1 || kind > kTurretKinds) ? nullptr : &kTurretKindRows[kind - 1];
}

} // namespace enemies
