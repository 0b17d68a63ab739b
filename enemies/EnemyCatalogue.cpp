/*
 * Supplies the fixed data that decides how enemy kinds 1 to 40 and turret kinds 1 to 30 look,
 * move, shoot and pay out, and answers per-kind questions about it. An enemy row points at its
 * list of turret placements and at its own volley, so those small tables come before the rows that
 * use them. Each placement in turn names a turret row by number. The functions at the end find
 * their row through enemyKind, which gives null outside 1 to 40, and each turns that null into a
 * neutral answer. Everything here is constant, so callers may hold the returned pointers but must
 * not free them.
 */
#include "enemies/EnemyCatalogue.h"

namespace enemies {
namespace {

using eng::Vec2;
using C = EnemyClass;
using P = Program;
using R = Reward;

// Turrets carried, in order of creation; the offset is added to both start and end.
const TurretPlacement kBoat1[] = {{1, {10, 0}}};
const TurretPlacement kBoat2[] = {{2, {0, -31}}};
// The turrets sit on one axis, 100 units apart (y -40 and y 60), and each has its own 18 hit
// points beside the carrier's 20.
const TurretPlacement kBoat3[] = {{3, {0, -40}}, {4, {0, 60}}};
const TurretPlacement kTank2[] = {{5, {0, 0}}};
// A turret moves by the program in its own row, not by its carrier's. Turret 6 is therefore
// Delay10 like enemy 7; if only one of the two were changed, the turret would part from its tank.
// The same pairing holds for every placement list here.
const TurretPlacement kTank3[] = {{6, {-13, 0}}};
const TurretPlacement kTank4[] = {{7, {0, -8}}};
// The doors stand in left and right pairs around x = 0: kinds 10 and 12 slide left from negative
// x, kinds 11 and 13 slide right from positive x. Changing the sign of an offset therefore calls
// for the opposite door kind as well.
const TurretPlacement kBoss1[] = {
    {8, {0, 20}},       {9, {0, -55}},     {9, {0, -97}},      {10, {-147, -87}},
    {12, {-147, -142}}, {10, {-187, 104}}, {11, {187, 104}},   {12, {-187, 160}},
    {13, {187, 160}},   {11, {147, -87}},  {13, {147, -142}}};
// Turret 14 repeats the hit points of enemy 15 stage by stage, 40 and then 350, so retuning one
// without the other changes which of them gives out first.
const TurretPlacement kTank5[] = {{14, {-22, -28}}};
const TurretPlacement kBoss2[] = {{15, {0, 5}}, {16, {-105, -113}}, {16, {105, -113}}};
// One turret of kind 20, three of kind 22 and two of kind 21, all MoveTo like enemy 17 so that
// they arrive together with the hull.
const TurretPlacement kWarship[] = {{20, {-0.5f, 2}},     {22, {-1.5f, -204.5f}}, {22, {-0.5f, 102.5f}},
                                    {22, {0.5f, 208.5f}}, {21, {-37, -110}},      {21, {39, -111}}};
// Nine turrets of kind 17 and two of kind 18 fire on the timer; the single kind 19, created last,
// neither aims nor fires.
const TurretPlacement kBoss3[] = {
    {17, {-177.5f, 26}}, {17, {-176.5f, -26}}, {17, {32.5f, 0}},     {17, {132.5f, 61}},
    {17, {192.5f, 61}},  {17, {259.5f, 60}},   {17, {132.5f, -61}},  {17, {192.5f, -61}},
    {17, {259.5f, -61}}, {18, {-65.5f, 36.5f}}, {18, {-65.5f, -33.5f}}, {19, {139.5f, 4}}};
// Both turrets run Sway like boss 25. Their offset shifts start and end alike, so the swing of 100
// units to each side keeps them in place on the hull.
const TurretPlacement kBoss4[] = {{23, {-90.5f, 73}}, {23, {91.5f, 73}}};
const TurretPlacement kBoss5[] = {{24, {-158, -50}}, {24, {-81, -35}}, {24, {73, -37}}, {24, {152, -48}}};
const TurretPlacement kBoss6[] = {{25, {-96.5f, 77.5f}}, {25, {101.5f, 76.5f}}};
// Only the middle turret, kind 26, aims; the outer kinds 27 and 28 keep their heading but fire at
// the same period and step.
const TurretPlacement kBoss7[] = {{26, {0, -35.5f}}, {27, {-135.5f, -130.5f}}, {28, {144.5f, -130.5f}}};
// The four turrets of kind 29 do the firing; the two of kind 30 turn to aim but have fire mode
// None.
const TurretPlacement kBoss8[] = {{29, {-111, 60}},      {29, {111, 60}},      {29, {-238, -73}},
                                  {29, {239, -73}},      {30, {-127.5f, -42}}, {30, {126.5f, -42}}};

// Own fire: every limit + 1 frames.
const Volley kFire27 = {6, 2, 2, 2, {{40, 0}, {-20, 0}}};
// The fields are limit, direction, step, count and offsets. Here a limit of 6 gives four bullets
// every 7 frames at speed 2. The count must not exceed 4, the size of the offsets array.
const Volley kFire28 = {6, 0, 2, 4, {{10, 0}, {-10, 0}, {20, 0}, {-20, 0}}};
const Volley kFire37 = {6, 2, 4, 4, {{-26, -7}, {26, -7}, {42, -7}, {-42, -7}}};
// Kind 35 has two volleys, one for each side: this one fires from x -4 to 49, the other from x -48
// to -3. Its table row holds null for fire, and enemyVolley makes the choice.
const Volley kFire35v2 = {20, 2, 4, 4, {{-4, -50}, {29, -52}, {46, -36}, {49, -12}}};
const Volley kFire35v1 = {20, 2, 4, 4, {{-48, -12}, {-46, -37}, {-27, -52}, {-3, -50}}};
const Volley kFire38 = {6, 2, 4, 4, {{35, -85}, {-38, -85}, {62, -77}, {-65, -77}}};

// Fills two neighbouring fields, turrets and turretCount, from one array name, so the count
// follows the list when a placement is added: kBoat3 gives 2. It needs a real array, because
// sizeof on a pointer would yield a wrong count.
#define TURRETS(a) a, static_cast<int>(sizeof(a) / sizeof(a[0]))
#define NO_TURRETS nullptr, 0

// hit points by stage:               1     2     3     4     5     6     7     8     9
const EnemyKind kKinds[kEnemyKinds] = {
    /*  1 */ {"feiji1.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 50}, P::PerFrame, NO_TURRETS, nullptr, R::Small, true},
    /*  2 */ {"tanke1.png", C::Ground, {25, 50, 50, 50, 50, 180, 180, 180, 180}, P::MoveTo, NO_TURRETS, nullptr, R::Small, false},
    /*  3 */ {"cuan1.png", C::Ground, {15, 70, 70, 70, 70, 70, 70, 70, 70}, P::MoveTo, TURRETS(kBoat1), nullptr, R::Small, false},
    /*  4 */ {"cuan2.png", C::Ground, {15, 70, 70, 70, 70, 70, 70, 70, 70}, P::MoveTo, TURRETS(kBoat2), nullptr, R::Medium, false},
    /*  5 */ {"cuan3.png", C::Ground, {20, 20, 20, 20, 20, 20, 20, 20, 20}, P::MoveTo, TURRETS(kBoat3), nullptr, R::Large5, false},
    /*  6 */ {"tanke2.png", C::Ground, {25, 50, 50, 180, 180, 180, 180, 180, 180}, P::MoveTo, TURRETS(kTank2), nullptr, R::Small, false},
    /*  7 */ {"tanke3.png", C::Ground, {40, 110, 110, 1300, 220, 300, 300, 300, 300}, P::Delay10, TURRETS(kTank3), nullptr, R::Large, false},
    /*  8 */ {"tanke4.png", C::Ground, {40, 110, 110, 300, 300, 300, 300, 300, 300}, P::MoveTo, TURRETS(kTank4), nullptr, R::Large, false},
    /*  9 */ {"feiji2.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 50}, P::PerFrame, NO_TURRETS, nullptr, R::Small, true},
    /* 10 */ {"feiji3.png", C::Air, {25, 110, 110, 260, 260, 300, 300, 300, 600}, P::PerFrame, NO_TURRETS, nullptr, R::Large, true},
    /* 11 */ {"feiji4.png", C::Air, {25, 110, 110, 260, 260, 300, 300, 300, 600}, P::PerFrame, NO_TURRETS, nullptr, R::Large, true},
    /* 12 */ {"boss1.png", C::Boss, {480, 480, 480, 480, 480, 480, 480, 480, 480}, P::Delay1, TURRETS(kBoss1), nullptr, R::Boss, false},
    /* 13 */ {"feiji5.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 50}, P::PerFrame, NO_TURRETS, nullptr, R::Small, true},
    /* 14 */ {"feiji6.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 50}, P::PerFrame, NO_TURRETS, nullptr, R::Small, true},
    /* 15 */ {"tanke5.png", C::Ground, {40, 350, 350, 350, 350, 350, 350, 350, 350}, P::Delay1, TURRETS(kTank5), nullptr, R::Large, false},
    /* 16 */ {"boss2.png", C::Boss, {1700, 1700, 1700, 1700, 1700, 1700, 1700, 1700, 1700}, P::Delay1, TURRETS(kBoss2), nullptr, R::Boss, false},
    /* 17 */ {"junjian1.png", C::Ground, {300, 300, 300, 300, 300, 300, 300, 300, 300}, P::MoveTo, TURRETS(kWarship), nullptr, R::Warship, false},
    /* 18 */ {"feiji5.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 50}, P::LoopRight, NO_TURRETS, nullptr, R::Small, true},
    /* 19 */ {"feiji6.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 50}, P::LoopLeft, NO_TURRETS, nullptr, R::Small, true},
    /* 20 */ {"boss3.png", C::Boss, {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}, P::Delay1, TURRETS(kBoss3), nullptr, R::Boss, false},
    /* 21 */ {"feiji7_1.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 30}, P::MoveTo, NO_TURRETS, nullptr, R::Small, true},
    /* 22 */ {"feiji7_1.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 30}, P::MoveTo, NO_TURRETS, nullptr, R::Small, true},
    /* 23 */ {"feiji7_1.png", C::Air, {2, 4, 4, 4, 4, 6, 6, 6, 50}, P::MoveTo, NO_TURRETS, nullptr, R::Small, true},
    /* 24 */ {"tanke1.png", C::Ground, {25, 50, 50, 50, 50, 180, 180, 180, 180}, P::MoveTo, NO_TURRETS, nullptr, R::Small, false},
    /* 25 */ {"boss4.png", C::Boss, {3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120}, P::Sway, TURRETS(kBoss4), nullptr, R::Boss, false},
    /* 26 */ {"feiji8.png", C::Ground, {25, 110, 110, 260, 260, 300, 300, 300, 600}, P::LoopWide, NO_TURRETS, nullptr, R::Large, true},
    /* 27 */ {"feiji9.png", C::Ground, {25, 110, 110, 260, 260, 300, 300, 300, 600}, P::PerFrame, NO_TURRETS, &kFire27, R::Large, true},
    /* 28 */ {"feiji10.png", C::Ground, {25, 110, 110, 300, 2000, 300, 300, 300, 2000}, P::PerFrame, NO_TURRETS, &kFire28, R::Large, true},
    /* 29 */ {"boss5.png", C::Boss, {4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500}, P::Sway, TURRETS(kBoss5), nullptr, R::Boss, false},
    /* 30 */ {"feiji11.png", C::Ground, {2, 2, 2, 2, 2, 2, 2, 2, 2}, P::PerFrame, NO_TURRETS, nullptr, R::Medium, true},
    /* 31 */ {"feiji12.png", C::Ground, {25, 110, 110, 260, 260, 600, 1600, 1800, 1800}, P::PerFrame, NO_TURRETS, nullptr, R::Large, true},
    /* 32 */ {"boss6.png", C::Boss, {5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500}, P::Sway, TURRETS(kBoss6), nullptr, R::Boss, false},
    /* 33 */ {"feiji13.png", C::Ground, {25, 110, 110, 260, 260, 300, 1600, 1800, 1800}, P::PerFrame, NO_TURRETS, nullptr, R::Large, true},
    /* 34 */ {"boss7.png", C::Boss, {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}, P::MoveTo, TURRETS(kBoss7), nullptr, R::Boss, false},
    /* 35 */ {"feiji14.png", C::Ground, {25, 110, 110, 260, 260, 300, 300, 500, 1000}, P::MoveTo, NO_TURRETS, nullptr, R::Large, true},
    /* 36 */ {"boss8.png", C::Boss, {35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000}, P::Sway, TURRETS(kBoss8), nullptr, R::Boss, false},
    /* 37 */ {"feiji3.png", C::Air, {25, 110, 110, 260, 260, 300, 300, 300, 600}, P::PerFrame, NO_TURRETS, &kFire37, R::Large, true},
    /* 38 */ {"feiji4.png", C::Air, {25, 110, 110, 260, 260, 300, 300, 300, 600}, P::PerFrame, NO_TURRETS, &kFire38, R::Large, true},
    /* 39 */ {"cuan1.png", C::Ground, {15, 70, 70, 70, 70, 70, 70, 70, 70}, P::MoveTo, TURRETS(kBoat1), nullptr, R::Small, false},
    /* 40 */ {"boss1.png", C::Ground, {5, 5, 5, 5, 5, 5, 5, 5, 5}, P::Stand, NO_TURRETS, nullptr, R::Wreck40, false},
};

using F = TurretFire;
// hit points by stage:                         1      2      3      4      5      6      7      8      9
const TurretKind kTurrets[kTurretKinds] = {
    /*  1 */ {"paotong1.png", {10, 60, 60, 60, 60, 60, 60, 60, 60}, P::MoveTo, true, false, F::Timer, 0, 0, true},
    /*  2 */ {"paotong1.png", {10, 60, 60, 60, 60, 60, 60, 60, 60}, P::MoveTo, true, false, F::Timer, 0, 0, true},
    /*  3 */ {"paotong2.png", {18, 18, 18, 18, 18, 18, 18, 18, 18}, P::MoveTo, true, false, F::Timer, 0, 0, true},
    /*  4 */ {"paotong3.png", {18, 18, 18, 18, 18, 18, 18, 18, 18}, P::MoveTo, true, false, F::Timer, 0, 0, true},
    /*  5 */ {"paotong4.png", {5, 5, 5, 5, 5, 5, 50, 5, 5}, P::MoveTo, true, false, F::Timer, 0, 0, true},
    /*  6 */ {"paotong5.png", {40, 110, 110, 1300, 220, 300, 300, 300, 300}, P::Delay10, true, false, F::Timer, 0, 0, true},
    /*  7 */ {"paotong6.png", {40, 110, 110, 300, 300, 300, 300, 300, 300}, P::MoveTo, true, false, F::Timer, 0, 0, true},
    /*  8 */ {"paotong7.png", {580, 580, 580, 580, 580, 580, 580, 580, 580}, P::Delay1, true, false, F::None, 0, 0, false},
    /*  9 */ {"paotong8.png", {580, 580, 580, 580, 580, 580, 580, 580, 580}, P::Delay1, true, false, F::Timer, 0, 0, false},
    /* 10 */ {"boss1_men.png", {500, 500, 500, 500, 500, 500, 500, 500, 500}, P::Delay1, false, false, F::DoorLeft, 200, 1, false},
    /* 11 */ {"boss1_men.png", {500, 500, 500, 500, 500, 500, 500, 500, 500}, P::Delay1, false, true, F::DoorRight, 240, 1, false},
    /* 12 */ {"boss1_men.png", {500, 500, 500, 500, 500, 500, 500, 500, 500}, P::Delay1, false, false, F::DoorLeft, 280, 1, false},
    /* 13 */ {"boss1_men.png", {500, 500, 500, 500, 500, 500, 500, 500, 500}, P::Delay1, false, true, F::DoorRight, 320, 1, false},
    /* 14 */ {"paotong9.png", {40, 350, 350, 350, 350, 350, 350, 350, 350}, P::Delay1, true, false, F::Timer, 0, 0, true},
    /* 15 */ {"paotong10.png", {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}, P::Delay1, true, false, F::Burst, 0, 0, false},
    /* 16 */ {"paotong11.png", {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}, P::Delay1, true, false, F::Burst, 0, 0, false},
    /* 17 */ {"boss3_1.png", {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}, P::Delay1, true, false, F::Timer, 0, 0, false},
    /* 18 */ {"boss3_2.png", {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}, P::Delay1, true, false, F::Timer, 0, 0, false},
    /* 19 */ {"boss3_3.png", {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}, P::Delay1, false, false, F::None, 0, 0, false},
    /* 20 */ {"junjian1_pao.png", {260, 260, 260, 260, 260, 260, 260, 260, 260}, P::MoveTo, true, false, F::Timer, 0, 0, false},
    /* 21 */ {"junjian2_pao.png", {280, 280, 280, 280, 280, 280, 280, 280, 280}, P::MoveTo, true, false, F::Timer, 0, 0, false},
    /* 22 */ {"junjian3_pao.png", {300, 300, 300, 300, 300, 300, 300, 300, 300}, P::MoveTo, true, false, F::Timer, 0, 0, false},
    /* 23 */ {"boss4_1.png", {3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120}, P::Sway, true, false, F::Fixed, 21, 10, false},
    /* 24 */ {"boss5_1.png", {4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500}, P::Sway, true, false, F::Fixed, 21, 6, false},
    /* 25 */ {"boss6_1.png", {5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500}, P::Sway, true, false, F::Fixed, 7, 7, false},
    /* 26 */ {"boss7_1.png", {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}, P::MoveTo, true, false, F::Fixed, 21, 10, false},
    /* 27 */ {"boss7_2.png", {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}, P::MoveTo, false, false, F::Fixed, 21, 10, false},
    /* 28 */ {"boss7_3.png", {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}, P::MoveTo, false, false, F::Fixed, 21, 10, false},
    /* 29 */ {"boss8_1.png", {35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000}, P::Sway, true, false, F::Fixed, 21, 10, false},
    /* 30 */ {"boss8_2.png", {35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000}, P::Sway, true, false, F::None, 0, 0, false},
};

} // namespace

// The table has internal linkage, so other sources reach it through this pointer. A const pointer
// at namespace scope would be internal too, were it not for the extern declaration in the header,
// which must stay included. Rows are found by position, kind - 1, and the numbers beside them are
// mere comments: inserting a row in the middle renumbers all that follow. Leaving one out still
// compiles and ends the table with a zeroed row.
const EnemyKind* const kEnemyKindRows = kKinds;

// Kind 7 on stage 4 reads hp[3], which is 1300; stage 12 is first brought down to 9 and reads
// hp[8], which is 300.
float enemyHitPoints(int kind, int stage) {
    const EnemyKind* k = enemyKind(kind);
    // No row holds 0 hit points, so a result of 0 marks an unknown kind.
    if (!k) return 0;
    // Both clamps must come before the indexing, since hp has nine entries and stage 0 would read
    // hp[-1].
    if (stage < 1) stage = 1;
    if (stage > 9) stage = 9;
    return k->hp[stage - 1];
}

// The variant matters for kind 35 alone; for other kinds it is ignored and the row's own volley is
// returned. Null is an ordinary result, as most rows have no volley, so callers have to test for
// it.
const Volley* enemyVolley(int kind, int variant) {
    if (kind == 35) {
        if (variant == 2) return &kFire35v2;
        if (variant == 1) return &kFire35v1;
        // Kind 35 with a variant other than 1 or 2 does not fire.
        return nullptr;
    }
    const EnemyKind* k = enemyKind(kind);
    return k ? k->fire : nullptr;
}

// Starts from the middle of the content and shifts right and by a negative y, further for Air.
// With a content of 100 x 80, an Air kind gets (75, -10), kinds 16 and 20 get (70, 20) and the
// rest get (60, 30).
eng::Vec2 shadowOffset(int kind, eng::Size c) {
    const EnemyKind* k = enemyKind(kind);
    if (!k) return {};
    // The class decides, not the picture: kinds such as 26 to 28 use feiji pictures but are
    // Ground, so they get the short shift.
    if (k->cls == EnemyClass::Air) return {c.width / 2 + 25, c.height / 2 - 50};
    if (kind == 16 || kind == 20) return {c.width / 2 + 20, c.height / 2 - 20};
    return {c.width / 2 + 10, c.height / 2 - 10};
}

float shadowScale(int kind) {
    const EnemyKind* k = enemyKind(kind);
    // Kind 31 is Ground in the table and has to be named here to get the small shadow; its offset
    // and z value remain those of a ground kind.
    return (k && (k->cls == EnemyClass::Air || kind == 31)) ? 0.6f : 1.0f;
}

// Kinds 21 to 23 are drawn with feiji7_1.png and have a separate shadow picture; other kinds reuse
// their own picture. An unknown kind gives null, which must be checked before it is used as a
// string.
const char* shadowPicture(int kind) {
    if (kind >= 21 && kind <= 23) return "feiji7_2.png";
    const EnemyKind* k = enemyKind(kind);
    return k ? k->picture : nullptr;
}

// Air kinds get 1; bosses, ground kinds and unknown kinds share 0.
int batchZ(int kind) {
    const EnemyKind* k = enemyKind(kind);
    return (k && k->cls == EnemyClass::Air) ? 1 : 0;
}

// Exported in the same way as the enemy rows. Turret numbers are a separate series from enemy
// numbers, and the placement lists refer to these rows by position, so reordering them would give
// carriers the wrong turrets.
const TurretKind* const kTurretKindRows = kTurrets;

} // namespace enemies
