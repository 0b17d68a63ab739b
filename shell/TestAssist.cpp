#include "shell/TestAssist.h"

#include "battle/GameLayer.h"
#include "enemies/enemySprite.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"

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
bool g_wasInFront = false;   // that battle had the keys in the previous frame

void forgetArrows() {
    g_left.down = g_right.down = g_up.down = g_down.down = false;
}

// Steers toward the X of the nearest live enemy above the plane and keeps the plane near
// the bottom of the screen.
void steer(GameLayer* g) {
    const eng::Vec2 p = g->plane->getPosition();
    const eng::Vec2 mapPos = g->mapNode ? g->mapNode->getPosition() : eng::Vec2();
    const enemySprite* best = nullptr;
    float bestD = 1e9f;
    for (enemySprite* e : g->enemyList) {
        if (e->state == 4 || e->hp <= 0) continue;
        const eng::Vec2 w = e->getPosition() + mapPos;
        if (w.y <= p.y || w.y > 760 || w.x < 0 || w.x > 1280) continue;
        const float d = w.distance(p);
        if (d < bestD) {
            bestD = d;
            best = e;
        }
    }
    bool goLeft = false, goRight = false;
    if (best) {
        const float dx = best->getPositionX() + mapPos.x - p.x;
        goRight = dx > 8;
        goLeft = dx < -8;
    }
    g_left.set(goLeft);
    g_right.set(goRight);
    const float homeY = 130;
    g_up.set(p.y < homeY - 20);
    g_down.set(p.y > homeY + 20);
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
    if (g_autopilot) steer(g);
}

void resetTestAssist() {
    g_wasInFront = false;
    forgetArrows();
}

} // namespace skyfront
