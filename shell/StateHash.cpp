/*
 * Feeds the game's values one after another into a running 64-bit hash and returns the result.
 * Globals and stored settings go in on each call; battle values follow only when the battle layer
 * is a direct child of the running scene. The order of the feeds is part of the result, so adding,
 * dropping or moving one changes the hashes and makes recorded ones stop matching.
 */
#include "shell/StateHash.h"

#include <cmath>
#include <cstdio>

#include "battle/GameLayer.h"
#include "battle/LiaoJi.h"
#include "battle/MainRoleBullet.h"
#include "battle/penSprite.h"
#include "battle/pzdSprite.h"
#include "enemies/enemySprite.h"
#include "enemies/nzdSprite.h"
#include "enemies/paotongSprite.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "shell/Global.h"
#include "shell/Globals.h"

namespace skyfront {
namespace {

// FNV-1a over 64-bit words.
class Fnv {
public:
    // Takes the bytes by shifting, lowest first, so the result does not depend on the machine's
    // byte order.
    void word(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xffu;
            h_ *= 0x100000001b3ull;
        }
    }
    // Negative values are sign-extended, so -1 gives the same word whichever signed integer type
    // it came from.
    void i(long long v) { word(static_cast<std::uint64_t>(v)); }
    // Floats at 1/64 point: NaN and infinities get fixed marks of their own.
    void f(float v) {
        // These must be turned aside before llround, whose result is unspecified for them.
        if (std::isnan(v)) return word(0x7ff8000000000001ull);
        if (std::isinf(v)) return word(v > 0 ? 0x7ff0000000000001ull : 0xfff0000000000001ull);
        // 1.5 goes in as 96, while 0.004 becomes 0.256 and rounds to 0, so tiny differences
        // vanish. Zero and negative zero hash alike.
        i(std::llround(static_cast<double>(v) * 64.0));
    }
    void v(const eng::Vec2& p) {
        f(p.x);
        f(p.y);
    }
    void s(const std::string& str) {
        for (unsigned char c : str) {
            h_ ^= c;
            h_ *= 0x100000001b3ull;
        }
        // The length closes the string, so "ab" followed by "c" does not feed the same bytes as
        // "a" followed by "bc".
        i(static_cast<long long>(str.size()));
    }
    std::uint64_t value() const { return h_; }
private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Compares addresses without reading through `node`, because the pointer may outlive the battle it
// named.
bool inScene(eng::Node* node) {
    eng::Scene* s = eng::Director::instance().getRunningScene();
    if (!s || !node) return false;
    for (eng::Node* n : s->getChildren())
        if (n == node) return true;
    return false;
}

void hashBattle(Fnv& h, const GameLayer& g) {
    h.i(0xBA771E);
    h.f(g.mapY);
    h.f(g.mapY2);
    // A null map node or plane adds nothing to the hash, so its presence alone changes the result.
    if (g.mapNode) h.v(g.mapNode->getPosition());
    if (g.plane) {
        h.v(g.plane->getPosition());
        h.i(g.plane->isVisible());
    }
    const int counters[] = {g.started, g.wdFrames, g.xuliFull, g.xuliActive, g.xuliFrames, g.bombActive,
                            g.armourOn, g.bossSeconds, g.bossFrames, g.bossTimerShown, g.bossEscaped, g.spawnCount,
                            g.dropCount, g.bombDropCount, g.gameOver, g.respawnFrames, g.sparkCount, g.xuliCount,
                            g.timerCount, g.volleyCount, g.killCount, g.coinsCollected, g.zlCount[0], g.zlCount[1],
                            g.zlCount[2], g.zlCount[3], g.bonusTicks, g.bonusBeat};
    for (int c : counters) h.i(c);
    h.f(g.xuliLevel);
    h.f(g.killRatio);
    h.f(g.zlClock);
    h.f(g.bombSeconds);

    // Each list is led by its length, which marks where its entries stop and the next list begins.
    h.i(static_cast<long long>(g.enemyList.size()));
    for (const enemySprite* e : g.enemyList) {
        h.i(e->kind);
        h.i(e->variant);
        h.i(e->state);
        h.f(e->hp);
        h.v(e->getPosition());
        h.i(e->fireCount);
    }
    h.i(static_cast<long long>(g.paotongList.size()));
    for (const paotongSprite* t : g.paotongList) {
        h.i(t->kind);
        h.i(t->hp);
        h.i(t->state);
        h.v(t->getPosition());
    }
    h.i(static_cast<long long>(g.nzdList.size()));
    for (const nzdSprite* b : g.nzdList) {
        h.i(b->direction);
        h.v(b->getPosition());
    }
    h.i(static_cast<long long>(g.pzdList.size()));
    for (const pzdSprite* b : g.pzdList) {
        h.i(b->type);
        h.v(b->getPosition());
    }
    h.i(static_cast<long long>(g.djList.size()));
    for (const penSprite* d : g.djList) {
        h.i(d->kind);
        h.v(d->getPosition());
    }
    h.i(static_cast<long long>(g.liaojiList.size()));
    for (const LiaoJi* w : g.liaojiList) h.v(w->getPosition());
    // These three lists count by length only: moving a missile leaves the hash unchanged, adding
    // one does not.
    h.i(static_cast<long long>(g.missileList.size()));
    h.i(static_cast<long long>(g.laserList.size()));
    h.i(static_cast<long long>(g.bombList.size()));
}

} // namespace

std::uint64_t battleStateHash() {
    Fnv h;
    const int globals[] = {jiemianID, CanvasIndex, jinbi_num, DaZhao_num, Lifenum, pl_hp, HL_LV, HJ_LV,
                           LJ_LV,     DZ_LV,       XL_LV,     LEVEL,      FlyType, STOP,  PL_WD};
    for (int v : globals) h.i(v);
    // Entries are hashed in the order the store iterates them, so equal contents in another order
    // would give another value.
    const auto& store = eng::SettingsStore::instance().values();
    h.i(static_cast<long long>(store.size()));
    for (const auto& [key, value] : store) {
        h.s(key);
        h.i(value);
    }
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    // The scene test must pass before the pointer is dereferenced, since the registry slot can
    // still hold a finished battle.
    if (inScene(g)) hashBattle(h, *g);
    return h.value();
}

std::string battleStateHashHex() {
    // Sixteen digits and the terminator. Zero padding keeps the width fixed, as the '@end' line
    // demands exactly 16 lower-case digits.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(battleStateHash()));
    return buf;
}

} // namespace skyfront
