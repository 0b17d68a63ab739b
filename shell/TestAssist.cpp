#include "shell/TestAssist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "battle/GameLayer.h"
#include "battle/penSprite.h"
#include "enemies/EnemyCatalogue.h"
#include "enemies/enemySprite.h"
#include "enemies/nzdSprite.h"
#include "engine/core/StableMath.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"

// The autopilot flies like a careful player holding the remote. Every frame it looks a
// short way ahead at each enemy bullet and each enemy body that hurts on contact, moving
// on as it has been moving, and tries the arrow moves the plane could make: each of the
// nine (eight directions and standing still), alone or followed by a turn into another
// a few frames later. It keeps the move whose path stays clear and ends nearest to where
// it wants to be; only the first step of that plan is played, and the next frame plans
// again. It reads the battle and presses keys, nothing more, and draws no random
// numbers, so a seeded battle flies the same every time.
namespace skyfront {
namespace {

bool g_autopilot = false;
bool g_invincible = false;

// One arrow the autopilot holds down through the key entries.
struct HeldArrow {
    HostKey press, release;
    bool down = false;
    void set(bool want) {
        if (want == down) return;
        sendHostKey(want ? press : release);
        down = want;
    }
};

HeldArrow g_left{HostKey::Left1, HostKey::Left2};
HeldArrow g_right{HostKey::Right1, HostKey::Right2};
HeldArrow g_up{HostKey::Up1, HostKey::Up2};
HeldArrow g_down{HostKey::Down1, HostKey::Down2};
bool g_wasInFront = false; // that battle had the keys in the previous frame

void forgetArrows() {
    g_left.down = g_right.down = g_up.down = g_down.down = false;
}

// ---------------------------------------------------------------------------------
// Looking ahead
// ---------------------------------------------------------------------------------

constexpr int kLookAhead = 14;       // frames
constexpr float kKeyStep = 10;       // points per frame on each held axis
constexpr float kClearance = 7;      // kept between the plane and a threat where it can be
constexpr float kMaxTrackJump = 40;  // larger moves between two frames are a new object
constexpr int kTurnFrames[] = {2, 6}; // a plan may turn after this many frames

// Arrow moves: index 0 stands still; dx, dy in -1, 0, 1.
struct Move {
    int dx, dy;
};
constexpr std::array<Move, 9> kMoves = {{{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}}};

// Something that costs a hit when it touches the plane, moving on a straight line in
// screen coordinates. The hit test is |plane + offset - p| < half, axis by axis.
struct Threat {
    eng::Vec2 p, v;
    eng::Vec2 offset; // from the plane's position to the centre of its own test box
    float hx, hy;
    bool bullet;
};

// Where each object was on the screen in the frame before, to see how it moves.
struct Tracks {
    struct Seen {
        eng::Vec2 p, v;
    };
    const GameLayer* battle = nullptr;
    std::unordered_map<const eng::Node*, Seen> last, now;
    void begin(const GameLayer* g) {
        if (g != battle) {
            battle = g;
            last.clear();
        }
        now.clear();
    }
    // Movement since the frame before, or `fallback` for an object seen for the first time.
    eng::Vec2 velocity(const eng::Node* n, eng::Vec2 p, eng::Vec2 fallback) {
        eng::Vec2 v = fallback;
        if (auto it = last.find(n); it != last.end()) {
            const eng::Vec2 d = p - it->second.p;
            if (std::fabs(d.x) <= kMaxTrackJump && std::fabs(d.y) <= kMaxTrackJump) v = d;
        }
        now[n] = Seen{p, v};
        return v;
    }
    // The movement worked out this frame (after end()), none for an object not seen.
    eng::Vec2 seenVelocity(const eng::Node* n) const {
        auto it = last.find(n);
        return it == last.end() ? eng::Vec2() : it->second.v;
    }
    void end() { last.swap(now); }
};
Tracks g_tracks;

eng::Vec2 halfSize(const eng::Node* n) {
    return {std::fabs(n->getScaleX()) * n->getContentSize().width / 2,
            std::fabs(n->getScaleY()) * n->getContentSize().height / 2};
}

// How an enemy bullet moves by its own rule, for a bullet not seen before.
eng::Vec2 bulletRule(const nzdSprite* b) {
    switch (b->direction) {
    case 0: {
        if (b->aimKnown) return {b->aimSin * b->step, b->aimCos * b->step};
        const eng::Vec2 d = b->to - b->from;
        const float a = eng::stable::atan2(d.x, d.y);
        return {eng::stable::sin(a) * b->step, eng::stable::cos(a) * b->step};
    }
    case 1: return {0, b->step};
    case 2: return {0, -b->step};
    case 3: return {-b->step, 0};
    case 4: return {b->step, 0};
    default: return {};
    }
}

// The plane's own test boxes (the collision passes): a quarter of the picture, centred on
// the plane against bullets and a little right of and below it against bodies.
struct PlaneShape {
    eng::Vec2 pos;
    float qx, qy;       // scaled quarter sizes
    eng::Vec2 bodyOffset;
    eng::Vec2 lo, hi;   // where the arrow movers keep the plane's centre
};

PlaneShape planeShape(const eng::Sprite* plane) {
    PlaneShape s;
    s.pos = plane->getPosition();
    const float sx = std::fabs(plane->getScaleX()), sy = std::fabs(plane->getScaleY());
    const float w = plane->getContentSize().width, h = plane->getContentSize().height;
    s.qx = sx * w / 4;
    s.qy = sy * h / 4;
    s.bodyOffset = {w / 4, -w / 4};
    s.lo = {sx * w / 2, sy * h / 2};
    s.hi = {1280 - sx * w / 2, 720 - sy * h / 2};
    return s;
}

void gatherThreats(GameLayer* g, const PlaneShape& ps, std::vector<Threat>& out) {
    out.clear();
    const eng::Vec2 mapPos = g->mapNode ? g->mapNode->getPosition() : eng::Vec2();
    const eng::Vec2 scroll = g->started && g->mapNode && g->mapY > g->scrollLimit ? eng::Vec2(0, -0.5f) : eng::Vec2();
    // Farther than this from the plane, nothing can meet it within the look-ahead.
    const float reach = kLookAhead * kKeyStep * 1.5f + 60;
    auto add = [&](Threat t) {
        const eng::Vec2 endP = t.p + t.v * static_cast<float>(kLookAhead);
        const eng::Vec2 c = ps.pos + t.offset;
        const float minX = std::min(t.p.x, endP.x) - t.hx, maxX = std::max(t.p.x, endP.x) + t.hx;
        const float minY = std::min(t.p.y, endP.y) - t.hy, maxY = std::max(t.p.y, endP.y) + t.hy;
        if (c.x < minX - reach || c.x > maxX + reach || c.y < minY - reach || c.y > maxY + reach) return;
        out.push_back(t);
    };
    for (nzdSprite* b : g->nzdList) {
        const eng::Vec2 half = halfSize(b);
        Threat t;
        t.bullet = true;
        t.offset = {};
        t.hx = ps.qx + half.x;
        t.hy = ps.qy + half.y;
        if (b->direction == 10) {
            // Circling a point: taken as standing there, as wide as its circle.
            t.p = b->from + mapPos;
            t.v = scroll;
            t.hx += 10;
            t.hy += 10;
            g_tracks.velocity(b, b->getPosition() + mapPos, {});
        } else {
            t.p = b->getPosition() + mapPos;
            t.v = g_tracks.velocity(b, t.p, b->moveMode == 8 ? scroll : bulletRule(b) + scroll);
        }
        add(t);
    }
    for (enemySprite* e : g->enemyList) {
        if (e->state == 4) continue;
        const eng::Vec2 at = e->getPosition() + mapPos;
        const eng::Vec2 v = g_tracks.velocity(e, at, scroll); // targets are led by it too
        const enemies::EnemyKind* k = enemies::enemyKind(e->kind);
        if (!k || !k->hurtsByTouch) continue;
        const eng::Vec2 half = halfSize(e);
        Threat t;
        t.bullet = false;
        t.offset = ps.bodyOffset;
        t.hx = ps.qx + half.x;
        t.hy = ps.qy + half.y;
        t.p = at;
        t.v = v;
        add(t);
    }
}

// One plan: a first move, and a turn into a second one after `turnAt` frames.
struct Plan {
    int first = 0, second = 0, turnAt = kLookAhead + 1;
    std::array<eng::Vec2, kLookAhead + 1> path{}; // plane positions after 0..kLookAhead frames
    int hardHit = 0; // first frame of a hit, 0 for none
    int nearMiss = 0; // first frame closer than the clearance, 0 for none
};

void layPath(Plan& plan, const PlaneShape& ps) {
    eng::Vec2 p = ps.pos;
    plan.path[0] = p;
    for (int t = 1; t <= kLookAhead; ++t) {
        const Move& m = kMoves[static_cast<std::size_t>(t <= plan.turnAt ? plan.first : plan.second)];
        p.x = std::clamp(p.x + kKeyStep * static_cast<float>(m.dx), ps.lo.x, ps.hi.x);
        p.y = std::clamp(p.y + kKeyStep * static_cast<float>(m.dy), ps.lo.y, ps.hi.y);
        plan.path[static_cast<std::size_t>(t)] = p;
    }
}

// `safeUntil`: frames ahead in which the plane cannot be hit (invincibility).
void testPath(Plan& plan, const std::vector<Threat>& threats, int safeUntil) {
    plan.hardHit = plan.nearMiss = 0;
    for (int t = std::max(1, safeUntil + 1); t <= kLookAhead && !plan.hardHit; ++t) {
        const eng::Vec2 p = plan.path[static_cast<std::size_t>(t)];
        const float ft = static_cast<float>(t);
        for (const Threat& th : threats) {
            const eng::Vec2 c = p + th.offset;
            const float dx = std::fabs(c.x - (th.p.x + th.v.x * ft));
            const float dy = std::fabs(c.y - (th.p.y + th.v.y * ft));
            if (dx < th.hx && dy < th.hy) {
                plan.hardHit = t;
                if (!plan.nearMiss) plan.nearMiss = t;
                break;
            }
            if (!plan.nearMiss && dx < th.hx + kClearance && dy < th.hy + kClearance) plan.nearMiss = t;
        }
    }
}

// ---------------------------------------------------------------------------------
// Where to go
// ---------------------------------------------------------------------------------

constexpr float kHomeY = 140;      // the row the plane keeps under its targets
constexpr float kItemTopY = 520;   // items higher on the screen are left to drift down
constexpr float kEdge = 70;        // the plane keeps this far from the side edges
constexpr float kNearItem = 200;   // how far it goes for an item while a boss is up

const enemySprite* findBoss(GameLayer* g) {
    for (enemySprite* e : g->enemyList)
        if (e->state != 4 && enemies::isBossKind(e->kind)) return e;
    return nullptr;
}

// An armour item sets the armour to what a refill gives (3 + the armour level): with
// more than that left it would take points away.
bool itemWorthIt(const penSprite* item) {
    if (!item->isItem()) return false;
    if (item->kind == 3) return pl_hp < 3 + std::clamp(HJ_LV, 0, 5);
    return true;
}

// The nearest power-up item worth fetching within `within` points, in screen
// coordinates; false when there is none.
bool itemAim(GameLayer* g, const PlaneShape& ps, eng::Vec2 mapPos, float within, eng::Vec2& aim) {
    float best = within;
    for (penSprite* item : g->djList) {
        if (!itemWorthIt(item)) continue;
        const eng::Vec2 s = item->getPosition() + mapPos;
        if (s.y > kItemTopY || s.y < 20 || s.x < 20 || s.x > 1260) continue;
        const float d = s.distance(ps.pos);
        if (d < best) {
            best = d;
            aim = s;
        }
    }
    return best < within;
}

// Under the nearest target above the plane, led by how it moves.
bool targetAim(GameLayer* g, const PlaneShape& ps, eng::Vec2 mapPos, eng::Vec2& aim) {
    float best = 1e9f;
    for (enemySprite* e : g->enemyList) {
        if (e->state == 4 || e->hp <= 0 || e->kind == 40) continue;
        const eng::Vec2 s = e->getPosition() + mapPos;
        if (s.y <= ps.pos.y + 40 || s.y > 700 || s.x < 0 || s.x > 1280) continue;
        const float score = std::fabs(s.x - ps.pos.x) + 0.5f * (s.y - ps.pos.y);
        if (score < best) {
            best = score;
            const eng::Vec2 v = g_tracks.seenVelocity(e);
            // The gun's shots climb about 15 points a frame.
            const float lead = std::clamp((s.y - ps.pos.y) / 15, 0.0f, 40.0f);
            aim = {s.x + v.x * lead, kHomeY};
        }
    }
    return best < 1e9f;
}

eng::Vec2 chooseAim(GameLayer* g, const PlaneShape& ps) {
    const eng::Vec2 mapPos = g->mapNode ? g->mapNode->getPosition() : eng::Vec2();
    eng::Vec2 aim{640, kHomeY};
    const enemySprite* boss = findBoss(g);
    // Under a boss only a near item is worth leaving it for.
    if (itemAim(g, ps, mapPos, boss ? kNearItem : 1e9f, aim)) {
    } else if (boss) {
        aim = {boss->getPositionX() + mapPos.x, kHomeY};
    } else {
        targetAim(g, ps, mapPos, aim);
    }
    aim.x = std::clamp(aim.x, kEdge, 1280 - kEdge);
    aim.y = std::clamp(aim.y, 60.0f, 560.0f);
    return aim;
}

// ---------------------------------------------------------------------------------
// Choosing
// ---------------------------------------------------------------------------------

// Against the boss countdown only damage counts: a hit the armour pays for buys three
// seconds of invincibility under the boss, and in the last ten seconds so does a spare
// life. Such hits are taken rather than dodged at much cost to the aim.
bool hitsAffordable(GameLayer* g) {
    if (!g->bossTimerShown || !findBoss(g)) return false;
    const float left = static_cast<float>(g->bossSeconds) + static_cast<float>(g->bossFrames) / 60;
    if (g->armourOn && pl_hp > 0) return true;
    return Lifenum > 1 && left < 10;
}

int currentMove() {
    const int dx = (g_right.down ? 1 : 0) - (g_left.down ? 1 : 0);
    const int dy = (g_up.down ? 1 : 0) - (g_down.down ? 1 : 0);
    for (std::size_t i = 0; i < kMoves.size(); ++i)
        if (kMoves[i].dx == dx && kMoves[i].dy == dy) return static_cast<int>(i);
    return 0;
}

float planCost(const Plan& plan, eng::Vec2 aim, bool affordable, int held) {
    float cost = plan.path[kLookAhead].distance(aim) + 0.5f * plan.path[kLookAhead / 2].distance(aim);
    if (plan.hardHit) cost += affordable ? 150.0f : 1e6f + 1e4f * static_cast<float>(kLookAhead - plan.hardHit);
    else if (plan.nearMiss) cost += 400.0f * static_cast<float>(kLookAhead + 1 - plan.nearMiss) / kLookAhead;
    if (plan.turnAt <= kLookAhead) cost += 3;
    if (plan.first != held) cost += 2;
    return cost;
}

struct Choice {
    Plan plan;
    int soonestUnavoidable = 0; // frame of the hit that no plan avoids, 0 when one does
};

Choice choosePlan(GameLayer* g, const PlaneShape& ps, const std::vector<Threat>& threats, int safeUntil) {
    const eng::Vec2 aim = chooseAim(g, ps);
    const bool affordable = hitsAffordable(g);
    const int held = currentMove();
    Choice c;
    float bestCost = 1e30f;
    int latestHit = 0;
    bool anyClear = false;
    Plan plan;
    auto consider = [&]() {
        layPath(plan, ps);
        testPath(plan, threats, safeUntil);
        if (!plan.hardHit) anyClear = true;
        else latestHit = std::max(latestHit, plan.hardHit);
        const float cost = planCost(plan, aim, affordable, held);
        if (cost < bestCost) {
            bestCost = cost;
            c.plan = plan;
        }
    };
    for (int a = 0; a < static_cast<int>(kMoves.size()); ++a) {
        plan.first = a;
        plan.second = a;
        plan.turnAt = kLookAhead + 1;
        consider();
        if (threats.empty()) continue; // with nothing to dodge a turn buys nothing
        for (int turn : kTurnFrames)
            for (int b = 0; b < static_cast<int>(kMoves.size()); ++b) {
                if (b == a) continue;
                plan.second = b;
                plan.turnAt = turn;
                consider();
            }
    }
    c.soonestUnavoidable = anyClear ? 0 : latestHit;
    return c;
}

// Bullets within `radius` of the plane.
int bulletsNear(const std::vector<Threat>& threats, eng::Vec2 p, float radius) {
    int n = 0;
    for (const Threat& t : threats)
        if (t.bullet && t.p.distance(p) < radius) ++n;
    return n;
}

constexpr int kBombWhenHitWithin = 4; // frames: no plan avoids a hit this soon
constexpr int kBombCrowd = 6;         // bullets this close call for the bomb
constexpr float kCrowdRadius = 130;

void fly(GameLayer* g) {
    const PlaneShape ps = planeShape(g->plane);
    std::vector<Threat> threats;
    g_tracks.begin(g);
    gatherThreats(g, ps, threats);
    g_tracks.end();
    // While invincible (after a hit, or as a test assist) the look-ahead skips the frames
    // that cannot cost anything.
    int safeUntil = 0;
    if (g->simInvincible) safeUntil = kLookAhead;
    else if (PL_WD) safeUntil = std::max(0, 178 - g->wdFrames);
    if (safeUntil >= kLookAhead) threats.clear();

    const Choice c = choosePlan(g, ps, threats, safeUntil);
    const Move& m = kMoves[static_cast<std::size_t>(c.plan.first)];
    g_left.set(m.dx < 0);
    g_right.set(m.dx > 0);
    g_up.set(m.dy > 0);
    g_down.set(m.dy < 0);

    const bool canBomb = DaZhao_num > 0 && !g->bombActive && safeUntil < kLookAhead;
    const bool cornered = c.soonestUnavoidable > 0 && c.soonestUnavoidable <= kBombWhenHitWithin;
    if (canBomb && (cornered || bulletsNear(threats, ps.pos, kCrowdRadius) >= kBombCrowd))
        sendHostKey(HostKey::YinUp);
    // The charge shot: at once when full, except while a boss that cannot be hurt yet is
    // on its way in.
    const enemySprite* boss = findBoss(g);
    if (g->xuliFull && (!boss || g->bossTimerShown)) sendHostKey(HostKey::YinDown);
}

bool battleAlive(GameLayer* g) {
    if (!g) return false;
    eng::Director& d = eng::Director::instance();
    for (eng::Scene* s : {d.getRunningScene(), d.pendingScene()}) {
        if (!s) continue;
        for (eng::Node* n : s->getChildren())
            if (n == g) return true;
    }
    return false;
}

} // namespace

void setTestAssist(bool autopilot, bool invincible) {
    g_autopilot = autopilot;
    g_invincible = invincible;
    if (GameLayer* g = Singleton<Global>::instance()->p_GameLayer; battleAlive(g)) g->simInvincible = invincible;
}

bool autopilotOn() { return g_autopilot; }
bool invincibleOn() { return g_invincible; }

void applyTestAssist() {
    if (!g_autopilot && !g_invincible) return;
    // The registry slot outlives its battle; only a battle in the running (or next)
    // scene is touched.
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    if (!battleAlive(g)) {
        g_wasInFront = false;
        forgetArrows();
        return;
    }
    g->simInvincible = g_invincible;
    // Keys go to the screen in front: while a panel is up (pause, result) the autopilot
    // sends nothing, so the panel's own selection is not moved. Continuing from the pause
    // stops the plane's movers, so arrows are pressed afresh when the battle is back.
    const bool inFront = jiemianID == screenid::battle && g->plane;
    if (!inFront) {
        g_wasInFront = false;
        return;
    }
    if (!g_wasInFront) forgetArrows();
    g_wasInFront = true;
    if (g_autopilot) fly(g);
}

void resetTestAssist() {
    g_wasInFront = false;
    forgetArrows();
    g_tracks = Tracks{};
}

} // namespace skyfront
