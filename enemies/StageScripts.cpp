/*
 * Drives the enemy waves of nine stages from tables of data. On each call the interpreter looks up
 * the stage's table, tests its triggers in list order against the map Y or, in stage 9, a clock,
 * and passes a finished spawn call to the caller's callback for each row that fires. The tables
 * are built once, on the first lookup, from small helper functions. What changes between calls is
 * the caller's ScriptState with its clock and counters. Map Y falls as a stage goes on, so bounds
 * are written with the higher value first.
 */
#include "enemies/StageScripts.h"

#include <cstdlib>
#include <initializer_list>

namespace enemies {

// ---------------------------------------------------------------------------------
// Interpreter
// ---------------------------------------------------------------------------------
namespace {

eng::Vec2 resolve(const ScriptPoint& p, float mapY) {
    // A top point is measured from the upper edge of a view 720 high and turned into map
    // coordinates. With d = 40 and map Y -30 it gives 720 + 40 + 30 = 790, which is 40 above the
    // edge at 750; with d = -950 the point lies 230 below the bottom edge.
    return p.top ? eng::Vec2(p.x, 720 + p.y - mapY) : eng::Vec2(p.x, p.y);
}

void spawnRows(const Trigger& t, float mapY, bool firstPlay, const std::function<void(const SpawnCall&)>& spawn) {
    for (const SpawnRow& r : t.rows) {
        if (r.when == RowWhen::FirstPlay && !firstPlay) continue;
        if (r.when == RowWhen::NotFirstPlay && firstPlay) continue;
        SpawnCall c{r.kind, r.variant, r.speed, resolve(r.start, mapY), resolve(r.end, mapY)};
        if (!r.xChoices.empty()) {
            // One column is drawn per row and firing. lrand48 is never negative, so the remainder
            // is a valid index, and the check for an empty list also keeps the divisor from being
            // zero.
            const float x = r.xChoices[static_cast<std::size_t>(lrand48() % static_cast<long>(r.xChoices.size()))];
            // Has to run while c.start.x still holds the old value. A Column row starts and ends
            // at x 0; with 200 drawn, the end moves to 200 as well and the fall stays vertical.
            // Without shiftEnd the end keeps its own x and the path can slant.
            if (r.shiftEnd) c.end.x += x - c.start.x;
            c.start.x = x;
        }
        spawn(c);
    }
}

} // namespace

// Each call adds to the counters of the open windows, and in stage 9 half a unit to the clock, so
// the rate of calls sets the pace. Returns true when a trigger that fired wants the caller to set
// the map Y, and false for a stage without a script.
bool runStageScript(int stage, ScriptState& st, float mapY, bool firstPlay,
                    const std::function<void(const SpawnCall&)>& spawn) {
    const StageScript* s = stageScript(stage);
    if (!s) return false;
    bool setMapY = false;
    if (stage == 9) st.clock += 0.5f;
    for (const Trigger& t : s->triggers) {
        switch (t.type) {
        case TriggerType::At:
            for (float y : t.ys) {
                // Exact comparison: the scroll has to land on a listed value or the group is
                // missed. If the map stood on that value for two calls, the group would be made
                // twice.
                if (mapY == y) {
                    spawnRows(t, mapY, firstPlay, spawn);
                    if (t.thenSetMapY) setMapY = true;
                    break;
                }
            }
            break;
        case TriggerType::Window:
            // Both bounds are exclusive and a is the higher one: Win(-220, -520, ...) is open from
            // just under -220 to just over -520.
            if (mapY < t.a && mapY > t.b) {
                int& c = st.counters[t.counter];
                c += 1;
                // Greater than, so a threshold of 30 fires on the 31st counted call. The count is
                // left as it is when the window closes, and a later window on the same counter
                // starts from it.
                if (c > t.threshold) {
                    spawnRows(t, mapY, firstPlay, spawn);
                    c = 0;
                }
            }
            break;
        case TriggerType::Clock:
            if (st.clock < t.a && st.clock > t.b) {
                int& c = st.counters[t.counter];
                c += 1;
                // Equal, not greater: a threshold of 9 fires on the 9th counted call, which is 4.5
                // clock units. A count already past the threshold would keep rising without
                // firing.
                if (c == t.threshold) {
                    spawnRows(t, mapY, firstPlay, spawn);
                    c = 0;
                }
            }
            break;
        }
    }
    // Wraps after the triggers have run. 260 lies below the 262 where the loop's first windows
    // open and above the 250 where the opening ones end, so the opening is not repeated. One lap
    // takes 10281 calls, from 260 to 5400.5 in halves.
    if (stage == 9 && st.clock > 5400) st.clock = 260;
    return setMapY;
}

// ---------------------------------------------------------------------------------
// Script data
// ---------------------------------------------------------------------------------
namespace {

using Rows = std::vector<SpawnRow>;

ScriptPoint fix(float x, float y) { return {x, y, false}; }
ScriptPoint top(float x, float d) { return {x, d, true}; }

SpawnRow R(int kind, int variant, float speed, ScriptPoint start, ScriptPoint end = {}) {
    SpawnRow r;
    r.kind = kind;
    r.variant = variant;
    r.speed = speed;
    r.start = start;
    r.end = end;
    return r;
}
// Stands where it is made.
SpawnRow Stand(int kind, float speed, float x, float y) { return R(kind, 0, speed, fix(x, y), fix(x, y)); }
SpawnRow When(SpawnRow r, RowWhen w) {
    r.when = w;
    return r;
}
SpawnRow Pick(SpawnRow r, std::vector<float> xs) {
    r.xChoices = std::move(xs);
    return r;
}
// A straight fall down one of several columns.
SpawnRow Column(int kind, float seconds, std::vector<float> xs) {
    // Falls from 40 above the top edge to 230 below the bottom one. The x is 0 at both ends until
    // spawnRows draws a column.
    SpawnRow r = Pick(R(kind, 0, seconds, top(0, 40), top(0, -950)), std::move(xs));
    r.shiftEnd = true;
    return r;
}
// Per-frame movers side by side, entering d points above the top edge.
Rows Line(int kind, int variant, float speed, std::initializer_list<float> xs, float d = 40) {
    Rows out;
    for (float x : xs) out.push_back(R(kind, variant, speed, top(x, d)));
    return out;
}
Rows Cat(std::initializer_list<Rows> parts) {
    Rows out;
    for (const Rows& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::vector<float> Ys(float first, float step, int count) {
    std::vector<float> ys;
    // The step is subtracted: Ys(-100, 15, 4) gives -100, -115, -130 and -145.
    for (int i = 0; i < count; ++i) ys.push_back(first - step * static_cast<float>(i));
    return ys;
}

Trigger At(std::vector<float> ys, Rows rows) {
    Trigger t;
    t.type = TriggerType::At;
    t.ys = std::move(ys);
    t.rows = std::move(rows);
    return t;
}
Trigger At(float y, Rows rows) { return At(std::vector<float>{y}, std::move(rows)); }
// The first group at Y 0: made once, then the map Y is set to -1.
Trigger First(Rows rows) {
    Trigger t = At(0.0f, std::move(rows));
    t.thenSetMapY = true;
    return t;
}
Trigger Win(float a, float b, int counter, int threshold, Rows rows) {
    Trigger t;
    t.type = TriggerType::Window;
    t.a = a;
    t.b = b;
    t.counter = counter;
    t.threshold = threshold;
    t.rows = std::move(rows);
    return t;
}
Trigger Clk(float a, float b, int counter, int every, Rows rows) {
    Trigger t = Win(a, b, counter, every, std::move(rows));
    t.type = TriggerType::Clock;
    return t;
}

// Counters, by name.
constexpr int C1 = 0, C2 = 1, C3 = 2, C4 = 3;

// ---- stage 1: the sea ----
StageScript stage1() {
    StageScript s;
    auto& t = s.triggers;
    // Just one of the two kind 2 rows is made, depending on firstPlay; the kind 4 row comes either
    // way.
    t.push_back(First({When(R(2, 2, 5, fix(1000, 527), fix(544, 131)), RowWhen::NotFirstPlay),
                       When(R(2, 2, 2, fix(1030, 527), fix(850, 425)), RowWhen::FirstPlay),
                       R(4, 0, 4, fix(754, 975), fix(754, 975))}));
    t.push_back(At(-10, {R(1, 2, 2, fix(1120, 770))}));
    t.push_back(At(-30, {R(9, 2, 2, top(440, 40))}));
    t.push_back(At(-100, {R(4, 0, 2, fix(625, 977), fix(625, 940)), R(9, 8, 3, top(470, 40))}));
    t.push_back(At({-110, -120}, {R(9, 8, 3, top(470, 40))}));
    t.push_back(At({-130, -140}, {R(9, 8, 3, top(470, 40)), R(1, 2, 3, top(560, 40))}));
    t.push_back(At(-150, {R(3, 3, 5, fix(-40, 750), fix(520, 780)), R(9, 8, 3, top(470, 40))}));
    t.push_back(At(-300, {R(4, 0, 3, fix(454, 1223), fix(454, 1066))}));
    t.push_back(At(-310, Line(10, 2, 4, {740})));
    t.push_back(At(-366, Line(10, 2, 4, {420})));
    // The pairs draw closer as the map moves: 360 points apart here, then 260, then 180.
    t.push_back(At({-406, -426, -446}, Line(13, 2, 3, {420, 780})));
    t.push_back(At({-466, -486, -506}, Line(13, 2, 3, {470, 730})));
    t.push_back(At(-556, Line(13, 2, 3, {510, 690})));
    t.push_back(At(-600, {R(5, 0, 3, fix(459, 1517), fix(459, 1317))}));
    t.push_back(At(-606, Cat({Line(13, 2, 3, {480}), Line(13, 2, 3, {560, 640, 720}, 0), Line(13, 2, 3, {800})})));
    t.push_back(At({-616, -626, -636, -646}, Line(13, 2, 3, {480, 560, 640, 720, 800})));
    // Placed ahead of the view in map coordinates: the top edge is at 1386 now, and it reaches
    // 1719 when the map Y is -999.
    t.push_back(At(-666, {Stand(6, 3, 498, 1719), Stand(7, 3, 865, 1598)}));
    t.push_back(At(-688, {Stand(6, 3, 366, 2940), Stand(6, 3, 877, 2825), Stand(6, 3, 869, 2956)}));
    t.push_back(At(-1000, {R(4, 0, 6, fix(620, 1920), fix(620, 1630)), R(4, 0, 6, fix(720, 1920), fix(720, 1630))}));
    // The two lanes are fixed on the map while the view moves on. At -1500 the top edge is at 2220
    // and the lanes lie 40 and 100 above it; at -1720 it is at 2440 and they lie 180 and 120
    // below. Fifteen map Ys with two rows each make 30 enemies.
    t.push_back(At({-1500, -1515, -1530, -1545, -1560, -1575, -1590, -1605, -1620, -1635, -1650, -1675, -1690, -1705,
                    -1720},
                   {R(3, 3, 6, fix(-42, 2260), fix(1600, 2260)), R(3, 3, 6, fix(-42, 2320), fix(1600, 2320))}));
    t.push_back(At(-1600, {Stand(6, 3, 374, 2426), Stand(6, 3, 816, 2426), Stand(7, 3, 618, 2472)}));
    t.push_back(At(-1760, {R(12, 0, 56, fix(600, 2760), fix(600, 3300))}));
    {
        Rows fan = Line(1, 2, 2, {580, 620});
        // Adds ten fliers to each side, right from x 650 to 1100 and left from 550 to 100, so with
        // the two in the middle each firing makes 22.
        for (int i = 0; i < 10; ++i) {
            fan.push_back(R(1, 8, 2, top(650 + 50.0f * i, 40)));
            fan.push_back(R(1, 7, 2, top(550 - 50.0f * i, 40)));
        }
        t.push_back(Win(-788, -988, C1, 30, fan));
    }
    // This window and the next two share one stretch of map but not a counter, so they fire
    // independently, every 31, 113 and 41 calls. C1 was last used from -788 to -988 and may start
    // with a remainder: with 20 left over, its first firing here comes after 21 calls.
    t.push_back(Win(-1200, -1450, C2, 30, Line(1, 2, 2.2f, {700, 500, 850, 350})));
    t.push_back(Win(-1200, -1450, C3, 112, Line(11, 2, 1.5f, {780, 420, 1000, 200, 1220, -20}, 80)));
    t.push_back(Win(-1200, -1450, C1, 40, Line(13, 2, 2, {600, 650, 550})));
    return s;
}

// Fliers that cross the screen on a straight line from above the top edge to below the
// bottom one (kinds 21 to 23 fly by move-to).
SpawnRow Cross(int kind, float seconds, float x0, float x1) { return R(kind, 0, seconds, top(x0, 40), top(x1, -950)); }
// A ground unit rolling from `d` above the top edge to `d2` (negative: below the top edge).
SpawnRow Roll(int kind, float seconds, float x0, float x1, float d, float d2) {
    // Both heights are taken from the map Y at the moment of firing: Roll(3, 9, 760, 760, 60,
    // -560) at -200 runs from 980 to 360.
    return R(kind, 0, seconds, top(x0, d), top(x1, d2));
}

// ---- stage 2: the coast (land on the left, sea on the right) ----
StageScript stage2() {
    StageScript s;
    auto& t = s.triggers;
    t.push_back(First({R(15, 0, 11, fix(180, 260), fix(180, 1060)), R(15, 0, 11, fix(420, 200), fix(420, 1000)),
                       R(15, 0, 11, fix(420, 200), fix(420, 1000)), R(15, 0, 11, fix(300, 420), fix(300, 1220)),
                       R(15, 0, 11, fix(560, 380), fix(560, 1180)), R(6, 0, 18, fix(320, -50), fix(320, 1030)),
                       Stand(8, 3, 900, 390)}));
    t.push_back(At(-40, Line(13, 2, 3, {440, 540, 640, 740, 840})));
    t.push_back(At(Ys(-100, 15, 4), {R(9, 8, 2.5f, top(150, 40)), R(9, 7, 2.5f, top(1130, 40))}));
    t.push_back(At(-200, {Roll(3, 9, 760, 760, 60, -560), Roll(3, 9, 1020, 1020, 110, -510)}));
    t.push_back(At(-260, {Roll(4, 10, 820, 820, 80, -540)}));
    t.push_back(At(-330, {Roll(5, 12, 660, 660, 100, -560)}));
    t.push_back(Win(-220, -520, C1, 30, Line(1, 2, 2.5f, {300, 980})));
    t.push_back(At(-560, {Roll(2, 10, 150, 150, 60, -440), Roll(24, 10, 350, 330, 80, -340), Roll(6, 12, 460, 460, 60, -340)}));
    t.push_back(At({-620, -660}, Line(10, 2, 1.2f, {640}, 80)));
    // The two paths mirror each other about x 640 and meet there close to the bottom edge.
    // create_enemy tilts kind 21 by -30 degrees and kind 22 by 30, so the kind goes with the slant
    // of the path.
    t.push_back(Win(-650, -900, C2, 40, {Cross(21, 4, 100, 800), Cross(22, 4, 1180, 480)}));
    t.push_back(At({-760, -800, -840}, Line(13, 2, 3, {300, 980})));
    t.push_back(At(Ys(-950, 20, 6), {R(13, 8, 2.5f, top(200, 40)), R(14, 7, 2.5f, top(1080, 40))}));
    t.push_back(At(-1100, {Roll(6, 14, 300, 300, 60, -340), Roll(8, 14, 520, 520, 60, -290), Roll(39, 10, 900, 900, 90, -560)}));
    t.push_back(Win(-1150, -1400, C3, 50, {R(18, 0, 0, top(250, 40)), R(19, 0, 0, top(1030, 40))}));
    t.push_back(At({-1260, -1300, -1340}, Line(13, 2, 3, {440, 640, 840})));
    t.push_back(At({-1450, -1500}, Line(11, 2, 1.2f, {400, 880}, 80)));
    t.push_back(Win(-1520, -1740, C4, 30, Line(9, 2, 3, {560, 720})));
    t.push_back(At({-1600, -1650, -1700}, {Cross(23, 5, 300, 300), Cross(23, 5, 640, 640), Cross(23, 5, 980, 980)}));
    t.push_back(At(-1760, {R(16, 0, 66, fix(618, 2860), fix(618, 3300))}));
    // After the boss appears the small kind 14 fliers keep coming from both sides.
    t.push_back(Win(-1800, -2240, C1, 40, {R(14, 7, 2.5f, top(1100, 40)), R(14, 8, 2.5f, top(180, 40))}));
    t.push_back(Win(-1900, -2200, C2, 60, Line(14, 2, 3, {640})));
    t.push_back(At({-1850, -1950, -2050}, Line(9, 2, 3, {400, 640, 880})));
    // A half is exact in a float, so the equality test can hold, provided the scroll moves in
    // steps that land on it.
    t.push_back(At(-2243.5f, Line(14, 2, 3, {440, 640, 840})));
    return s;
}

// ---- stage 3: the river (a winding river down the middle) ----
StageScript stage3() {
    StageScript s;
    auto& t = s.triggers;
    t.push_back(At(Ys(-20, 30, 4), Line(9, 2, 3, {500, 780})));
    t.push_back(Win(-40, -360, C1, 35, {R(13, 8, 2, top(150, 40)), R(14, 7, 2, top(1130, 40))}));
    t.push_back(At(-380, {R(17, 0, 3, fix(508, 1580), fix(508, 860))}));
    t.push_back(At({-420, -470}, {Roll(39, 9, 560, 560, 80, -520), Roll(4, 9, 700, 700, 100, -500)}));
    // One flier per firing, every 16 calls, in a column drawn from the four; the row's own x of 0
    // is replaced.
    t.push_back(Win(-400, -800, C2, 15, {Pick(R(1, 2, 2.5f, top(0, 40)), {300, 500, 780, 980})}));
    t.push_back(At(Ys(-560, 40, 6), Line(14, 2, 3, {300, 980})));
    t.push_back(At({-600, -700}, {Roll(3, 9, 600, 600, 80, -520), Roll(39, 9, 740, 740, 100, -500)}));
    t.push_back(At(-850, {R(10, 2, 1.2f, top(320, 80)), R(11, 2, 1.2f, top(960, 80))}));
    // Same stretch and count as the next window, yet each has its own counter. On a shared one the
    // count would rise twice per call, and the two sides would take turns about every 10 calls
    // rather than each come every 21.
    t.push_back(Win(-860, -1160, C3, 20, {Cross(21, 4.5f, 60, 760)}));
    t.push_back(Win(-860, -1160, C4, 20, {Cross(22, 4.5f, 1220, 520)}));
    t.push_back(At(Ys(-1200, 25, 8), Line(13, 2, 3, {400, 640, 880})));
    t.push_back(At(-1300, {Roll(2, 10, 150, 150, 60, -340), Roll(6, 12, 260, 260, 60, -290), Roll(8, 12, 1100, 1100, 80, -270)}));
    t.push_back(Win(-1350, -1700, C1, 30, {R(18, 0, 0, top(200, 40)), R(19, 0, 0, top(1080, 40))}));
    t.push_back(Win(-1400, -1690, C4, 31, {R(13, 8, 2.5f, top(160, 40)), R(14, 7, 2.5f, top(1120, 40))}));
    t.push_back(At({-1750, -1800, -1850}, Line(10, 2, 1.5f, {400, 880}, 80)));
    t.push_back(At({-1760, -1960}, {Roll(3, 9, 620, 620, 80, -520), Roll(5, 12, 520, 520, 110, -490)}));
    t.push_back(Win(-1700, -2380, C2, 15, {Pick(R(9, 2, 3, top(0, 40)), {200, 400, 640, 880, 1080})}));
    t.push_back(Win(-1900, -2380, C3, 40, {Cross(23, 5, 300, 300), Cross(23, 5, 980, 980)}));
    t.push_back(At(-2100, {R(17, 0, 6, fix(560, 3300), fix(560, 2500))}));
    t.push_back(At(-2400, {R(20, 0, 5, fix(1369, 3200), fix(640, 3200))}));
    return s;
}

// ---- stage 4: the desert (tank columns and swarms of fliers) ----
StageScript stage4() {
    StageScript s;
    auto& t = s.triggers;
    {
        Rows first = {Stand(6, 3, 374, 503), Stand(6, 3, 912, 503)};
        // A block of three by three, which starts above the top edge of 720 at map Y 0. Each unit
        // gets the same speed and the same shift of 1040, so the block is meant to keep its shape.
        for (float y : {730.0f, 905.0f, 1080.0f})
            for (float x : {460.0f, 590.0f, 720.0f}) first.push_back(R(7, 0, 45, fix(x, y), fix(x, y + 1040)));
        t.push_back(First(first));
    }
    t.push_back(Win(-20, -500, C1, 14, {Column(23, 4, {120, 200, 280}), Column(23, 4, {1000, 1080, 1160})}));
    t.push_back(At(Ys(-60, 40, 8), {R(13, 8, 2.5f, top(250, 40)), R(14, 7, 2.5f, top(1030, 40))}));
    t.push_back(At({-300, -340, -380}, {Roll(2, 10, 160, 160, 60, -400), Roll(24, 10, 1120, 1120, 60, -400)}));
    t.push_back(Win(-500, -900, C2, 29, {R(18, 0, 0, top(220, 40)), R(19, 0, 0, top(1060, 40))}));
    t.push_back(Win(-520, -1000, C3, 6, {Pick(R(1, 2, 3, top(0, 40)), {400, 520, 640, 760, 880})}));
    t.push_back(At(-560, Line(10, 2, 1.2f, {640}, 80)));
    t.push_back(At(-650, {Roll(6, 14, 240, 240, 60, -340), Roll(8, 14, 420, 420, 70, -300), Roll(15, 14, 600, 600, 90, -260)}));
    t.push_back(Win(-1000, -1500, C1, 14, {Column(23, 4.5f, {200, 360, 520}), Column(23, 4.5f, {760, 920, 1080})}));
    t.push_back(At(Ys(-1020, 60, 8), {Cross(21, 4, 80, 780), Cross(22, 4, 1200, 500)}));
    t.push_back(At({-1200, -1350}, {Roll(7, 30, 200, 200, 60, -900), Roll(7, 30, 520, 520, 60, -900)}));
    t.push_back(At({-1520, -1580}, Line(11, 2, 1.2f, {360, 920}, 80)));
    t.push_back(Win(-1500, -1911, C2, 29, {R(18, 0, 0, top(260, 40)), R(19, 0, 0, top(1020, 40))}));
    t.push_back(Win(-1540, -2000, C4, 6, {Pick(R(9, 2, 3.5f, top(0, 40)), {200, 360, 520, 760, 920, 1080})}));
    // Pick does not set shiftEnd: the start is drawn but the end stays at x 640, so a flier from
    // 160 slants to the middle. Column would make it fall straight.
    t.push_back(Win(-1900, -2480, C3, 13, {Pick(Cross(23, 3.5f, 640, 640), {160, 400, 640, 880, 1120})}));
    t.push_back(At(Ys(-1620, 30, 8), Line(13, 2, 3, {300, 980})));
    // Opens where the window on C4 above closes. As -2000 belongs to neither, the counter is not
    // raised twice in one call.
    t.push_back(Win(-2000, -2480, C4, 16, {Pick(R(14, 2, 3, top(0, 40)), {360, 500, 640, 780, 920})}));
    t.push_back(At({-2000, -2150, -2300}, {Roll(6, 12, 300, 300, 60, -300), Roll(15, 12, 560, 560, 80, -240)}));
    t.push_back(At(-2500, {R(25, 0, 2, fix(20, 3180), fix(620, 3180))}));
    return s;
}

// ---- stage 5: snowfields and frozen lakes ----
StageScript stage5() {
    StageScript s;
    auto& t = s.triggers;
    t.push_back(At(Ys(-20, 40, 5), {R(13, 8, 2.5f, top(200, 40)), R(14, 7, 2.5f, top(1080, 40))}));
    t.push_back(At(-200, {Roll(2, 10, 220, 220, 60, -400), Roll(24, 10, 1060, 1060, 60, -400)}));
    t.push_back(Win(-230, -400, C1, 70, {Pick(R(10, 2, 6, top(0, 140)), {520, 320, 720, 920, 120})}));
    t.push_back(Win(-420, -800, C2, 31, Line(1, 2, 2.5f, {400, 880})));
    t.push_back(At({-500, -650}, {Roll(6, 12, 260, 260, 60, -330), Roll(8, 12, 480, 480, 70, -300)}));
    t.push_back(At({-850, -900, -950}, Line(11, 2, 1.3f, {320, 960}, 80)));
    t.push_back(Win(-980, -1380, C3, 40, {R(18, 0, 0, top(240, 40)), R(19, 0, 0, top(1040, 40))}));
    t.push_back(At(Ys(-1420, 30, 6), Line(9, 2, 3, {540, 740})));
    // The list need not be sorted by map Y, since each call tests every trigger; order counts just
    // among triggers that act in the same call.
    t.push_back(At(-1100, Line(9, 2, 3, {400, 640, 880})));
    t.push_back(At(-1600, {Roll(15, 12, 300, 300, 80, -250), Roll(7, 30, 560, 560, 60, -900)}));
    t.push_back(Win(-1650, -2100, C4, 36, {Cross(21, 4, 80, 780), Cross(22, 4, 1200, 500)}));
    t.push_back(At({-2150, -2250, -2350}, Line(10, 2, 1.4f, {400, 880}, 80)));
    t.push_back(Win(-2100, -2480, C1, 34, Line(13, 2, 3, {320, 960})));
    t.push_back(At(-2500, {R(29, 0, 2, fix(-300, 3180), fix(620, 3180))}));
    return s;
}

// ---- stage 6: the jungle river (a few heavy gunships) ----
StageScript stage6() {
    StageScript s;
    auto& t = s.triggers;
    // Variant 8 goes with the left side and 7 with the right; for kind 31 create_enemy mirrors the
    // shadow on variant 7.
    t.push_back(At({-40, -200}, {R(31, 8, 1.2f, top(260, 60)), R(31, 7, 1.2f, top(1020, 60))}));
    t.push_back(At(-320, Line(10, 2, 1.2f, {640}, 80)));
    t.push_back(Win(-400, -1000, C1, 110, {R(31, 8, 1.3f, top(300, 60)), R(31, 7, 1.3f, top(980, 60))}));
    t.push_back(At({-1050, -1150}, Line(33, 2, 1.2f, {420, 860}, 60)));
    // The last gunships come early and fast enough to be gone when the boss arrives.
    t.push_back(Win(-1000, -2300, C2, 129, {R(31, 8, 1.6f, top(240, 60)), R(31, 7, 1.6f, top(1040, 60))}));
    t.push_back(At({-700, -900, -1300, -1700, -2100}, Line(11, 2, 1.2f, {640}, 80)));
    t.push_back(At(-2000, Line(30, 2, 2, {400, 880})));
    t.push_back(At(-1950, {R(31, 8, 1.6f, top(300, 60)), R(31, 7, 1.6f, top(980, 60))}));
    t.push_back(At({-1400, -1750, -2050}, {R(28, 2, 1.2f, top(360, 60)), R(27, 2, 1.2f, top(920, 60))}));
    t.push_back(At(-2500, {R(32, 0, 2, fix(-300, 3180), fix(620, 3180))}));
    return s;
}

// ---- stage 7: the city (tank columns along the streets) ----
StageScript stage7() {
    StageScript s;
    auto& t = s.triggers;
    t.push_back(At(-83.5f, {Roll(15, 12, 200, 200, 60, -200), Roll(15, 12, 460, 460, 90, -180)}));
    t.push_back(At(Ys(-120, 30, 5), Line(13, 2, 3, {400, 880})));
    t.push_back(Win(-300, -700, C1, 30, {Pick(R(1, 2, 2.5f, top(0, 40)), {260, 460, 640, 820, 1020})}));
    t.push_back(At({-400, -600, -800}, {Roll(15, 12, 240, 240, 60, -200), Roll(8, 12, 500, 500, 70, -230)}));
    t.push_back(At({-720, -780}, Line(10, 2, 1.2f, {360, 920}, 80)));
    t.push_back(Win(-820, -1250, C2, 24, {R(18, 0, 0, top(200, 40)), R(19, 0, 0, top(1080, 40))}));
    t.push_back(At(Ys(-1300, 50, 6), {Cross(21, 4, 80, 780), Cross(22, 4, 1200, 500)}));
    // The last tank column rolls in under the boss: its turrets fire into the fight.
    t.push_back(At({-1400, -1700, -2560}, {Roll(6, 12, 220, 220, 60, -300), Roll(15, 12, 420, 420, 80, -220),
                                          Roll(2, 10, 1000, 1000, 60, -400)}));
    t.push_back(Win(-1600, -2100, C3, 20, {Pick(R(9, 2, 3, top(0, 40)), {240, 440, 640, 840, 1040})}));
    t.push_back(At({-1000, -1100}, Line(9, 2, 3, {240, 440, 640, 840, 1040})));
    // The gunships come down with the boss and fire into its fight.
    t.push_back(At({-2560, -2620}, Line(38, 2, 1.2f, {400, 880}, 80)));
    t.push_back(Win(-2150, -2620, C4, 30, Line(14, 2, 3, {300, 980})));
    t.push_back(At(-2650, {R(34, 0, 4, fix(626, 3900), fix(626, 3213))}));
    return s;
}

// ---- stage 8: the fortress (a short approach to the giant boss) ----
StageScript stage8() {
    StageScript s;
    auto& t = s.triggers;
    // Gun planes settle in fours: left groups lean one way, right groups the other.
    t.push_back(At(-10, {R(35, 2, 2, fix(349, 770), fix(349, 544)), R(35, 2, 2, fix(349, 770), fix(349, 630)),
                         R(35, 2, 2, fix(349, 770), fix(349, 715)), R(35, 2, 2, fix(349, 770), fix(349, 801))}));
    auto group = [](int variant, float x) {
        // create_enemy turns variant 1 by 40 degrees and variant 2 by -40, so the variant has to
        // match the side.
        return Rows{R(35, variant, 2, top(x, 40), top(x, -186)), R(35, variant, 2, top(x, 40), top(x, -100)),
                    R(35, variant, 2, top(x, 40), top(x, -15)), R(35, variant, 2, top(x, 40), top(x, 71))};
    };
    t.push_back(At(-160, group(1, 931)));
    t.push_back(At(-460, group(2, 349)));
    t.push_back(Win(-30, -830, C1, 265, {Pick(R(37, 2, 1.5f, top(0, 80)), {300, 640, 980})}));
    t.push_back(Win(-60, -830, C2, 21, {Pick(R(30, 2, 2, top(0, 40)), {400, 520, 760, 880})}));
    t.push_back(At({-240, -540}, Line(33, 2, 1.2f, {640}, 60)));
    t.push_back(At(-700, Line(33, 2, 1.2f, {640}, 60)));
    t.push_back(At({-120, -400, -620, -780, -800, -820}, {Pick(R(33, 2, 1.2f, top(0, 60)), {300, 980})}));
    t.push_back(At({-380, -680}, {R(28, 2, 1, top(200, 60)), R(27, 2, 1, top(1080, 60))}));
    t.push_back(At(-850, {R(36, 0, 2, fix(-300, 1619), fix(620, 1619))}));
    return s;
}

// ---- stage 9: deep space, an endless loop on the stage clock ----
StageScript stage9() {
    StageScript s;
    auto& t = s.triggers;
    // Spawning on equal counter values: every window of a counter in the loop uses the
    // same count, so a value carried from one window can never overshoot the next.
    // Counter 1: the right loops (kind 18), every 9; counter 2: the left loops (kind 19),
    // every 10; counter 3: straight fliers, every 30; counter 4: heavy fliers, every 45.
    // Opening, only before the clock first reaches 260.
    t.push_back(Clk(250, 10, C3, 30, Line(1, 2, 3, {460, 820})));
    t.push_back(Clk(250, 60, C4, 45, {Cross(21, 4, 80, 780), Cross(22, 4, 1200, 500)}));
    // The loop 260 .. 5400.
    t.push_back(Clk(600, 262, C1, 9, {R(18, 0, 0, top(240, 40))}));
    // From 262.5 to 599.5 there are 675 calls: 75 firings for the window above at every 9, and 67
    // or 68 here at every 10, depending on the count carried in.
    t.push_back(Clk(600, 262, C2, 10, {R(19, 0, 0, top(1040, 40))}));
    t.push_back(Clk(1195, 720, C3, 30, {Pick(R(13, 8, 2.5f, top(0, 40)), {160, 320, 480}),
                                         Pick(R(14, 7, 2.5f, top(0, 40)), {800, 960, 1120})}));
    t.push_back(Clk(1300, 720, C4, 45, {Pick(R(10, 2, 1.5f, top(0, 80)), {240, 640, 1040})}));
    t.push_back(Clk(2000, 1185, C1, 9, {R(18, 0, 0, top(200, 40))}));
    t.push_back(Clk(2000, 1185, C2, 10, {R(19, 0, 0, top(1080, 40))}));
    t.push_back(Clk(2000, 1320, C3, 30, {Pick(Cross(23, 4, 640, 640), {200, 420, 640, 860, 1080})}));
    t.push_back(Clk(2700, 2020, C4, 45, {Pick(R(11, 2, 2, top(0, 80)), {200, 640, 1080}), Pick(R(13, 8, 2.5f, top(0, 40)), {300, 420, 540})}));
    t.push_back(Clk(2700, 2020, C3, 30, {R(9, 8, 3, top(200, 40)), R(14, 7, 3, top(1080, 40))}));
    t.push_back(Clk(3400, 2720, C1, 9, {R(18, 0, 0, top(300, 40))}));
    t.push_back(Clk(3400, 2720, C2, 10, {R(19, 0, 0, top(980, 40))}));
    t.push_back(Clk(3400, 2720, C4, 45, {R(26, 0, 0, top(300, 60)), R(31, 8, 1.4f, top(900, 60))}));
    t.push_back(Clk(4100, 3585, C3, 30, {R(13, 8, 3, top(300, 40)), R(14, 7, 3, top(980, 40))}));
    // Gunships, a few at a time, where the fourth counter is free.
    t.push_back(Clk(1500, 1420, C4, 45, {R(37, 2, 1.5f, top(360, 80))}));
    // 80 clock units hold 159 calls, so such a window fires three or four times, depending on the
    // count carried in. A new one has to keep clear of the other C4 windows, since two open at
    // once would raise the count twice per call.
    t.push_back(Clk(1800, 1720, C4, 45, {R(38, 2, 1.5f, top(920, 80))}));
    t.push_back(Clk(4400, 4320, C4, 45, {R(27, 2, 1, top(400, 60))}));
    t.push_back(Clk(4800, 4720, C4, 45, {R(28, 2, 1, top(880, 60))}));
    t.push_back(Clk(5200, 5120, C4, 45, {R(37, 2, 1.5f, top(640, 80)), R(38, 2, 1.5f, top(640, 80))}));
    // Fills the gap on C4 between the window that closes at 3400 and the one that opens at 4320.
    // Its place in the list has no effect on that.
    t.push_back(Clk(4100, 3420, C4, 45, {Cross(21, 4, 80, 780), Cross(22, 4, 1200, 500)}));
    t.push_back(Clk(5400, 3993.5f, C1, 9, {R(18, 0, 0, top(260, 40))}));
    t.push_back(Clk(5400, 3885, C2, 10, {R(19, 0, 0, top(1020, 40))}));
    t.push_back(Clk(5380, 4120, C3, 30, {Pick(R(9, 7, 2.5f, top(0, 40)), {700, 900, 1100}),
                                          Pick(R(1, 2, 3, top(0, 40)), {200, 400, 640})}));
    return s;
}

} // namespace

const StageScript* stageScript(int stage) {
    // Built on the first call, before the range check, and kept for the rest of the program, so
    // callers may hold on to the pointer. Stage n is in slot n - 1; 0 and 10 give null.
    static const StageScript scripts[9] = {stage1(), stage2(), stage3(), stage4(), stage5(),
                                           stage6(), stage7(), stage8(), stage9()};
    if (stage < 1 || stage > 9) return nullptr;
    return &scripts[stage - 1];
}

} // namespace enemies
