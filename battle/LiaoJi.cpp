/*
 * Circles a wingman of kind 1 around the plane on every update and lets it fire by counting
 * updates against the battle's fireInterval.
 */
#include "battle/LiaoJi.h"

#include <cmath>

#include "battle/GameLayer.h"
#include "engine/core/StableMath.h"
#include "shell/Global.h"
#include "shell/Globals.h"

// A failed picture lookup deletes the object directly, because autorelease has not taken charge of
// it yet.
LiaoJi* LiaoJi::createLiaoJi(const std::string& frame) {
    auto* w = new LiaoJi();
    if (!w->initWithSpriteFrameName(frame)) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    w->schedule("LiaoJiUpdate", [w](float dt) { w->LiaoJiUpdate(dt); });
    return w;
}

void LiaoJi::LiaoJiUpdate(float) {
    if (kind != 1) return;
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    if (!g || !g->plane) return;
    phase += 0.1f;
    if (phase > 360) phase = 0;
    // STOP and simNoFire hold back the shots alone; the circling goes on.
    if (!STOP && !g->simNoFire) {
        fireCount += 1;
        // The count must exceed the interval, so an interval of 2 fires on every third update.
        if (g->fireInterval < static_cast<float>(fireCount)) {
            g->create_pzd(1, 10, 0, 0, 1, 1, getPosition(), eng::Vec2(0, 0));
            fireCount = 0;
        }
    }
    // The ellipse is computed in double precision from the float phase.
    const double ph = static_cast<double>(phase);
    // Phase 0 puts the wingman 100 points right of the plane.
    const double x = static_cast<double>(g->plane->getPositionX()) + 100.0 * eng::stable::cos(ph);
    const double y = static_cast<double>(g->plane->getPositionY()) + 31.622776601683793 * eng::stable::sin(ph);
    setPosition(static_cast<float>(x), static_cast<float>(y));
}
