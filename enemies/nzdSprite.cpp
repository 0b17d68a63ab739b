/*
 * Builds enemy bullets and flies them one frame at a time. The factory places a bullet at its
 * start, and each later frame spins it, moves it by its direction and drops it from the battle
 * once it leaves the field. The direction is not set here, so the creator must assign it after the
 * factory returns.
 */
#include "enemies/nzdSprite.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "battle/GameLayer.h"
#include "engine/actions/Action.h"
#include "engine/core/StableMath.h"
#include "engine/sched/Scheduler.h"
#include "shell/Global.h"

using eng::Vec2;

nzdSprite* nzdSprite::creatnzd(eng::SpriteFrame* frame, int moveMode, float step, Vec2 from, Vec2 to) {
    auto* b = new nzdSprite();
    if (!frame || !b->initWithSpriteFrame(frame)) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    b->nzdMove(moveMode, step, from, to);
    return b;
}

void nzdSprite::nzdMove(int moveMode_, float step_, Vec2 from_, Vec2 to_) {
    moveMode = moveMode_;
    step = step_;
    from = from_;
    to = to_;
    setPosition(from);
    spin = 0;
    circleStep = 0;
    if (moveMode == 8) runAction(eng::MoveTo::create(step, to));
    // The bullet first moves in the pass after the one in progress.
    firstPass = eng::Scheduler::instance().passes() + 1;
}

void nzdSprite::nzdupdate(float) {
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    moveOneFrame((g && g->mapNode) ? g->mapNode->getPositionY() : 0);
}

void nzdSprite::moveOneFrame(float mapY) {
    spin += 15;
    if (spin > 360) spin = 0;
    setRotation(spin);

    Vec2 p = getPosition();
    switch (direction) {
    case 0: {
        const float dx = to.x - from.x, dy = to.y - from.y;
        std::uint32_t kx, ky; // the bits, so that the cached aim is reused only for the very same delta
        std::memcpy(&kx, &dx, sizeof kx);
        std::memcpy(&ky, &dy, sizeof ky);
        if (!aimKnown || kx != aimDx || ky != aimDy) {
            const float a = eng::stable::atan2(dx, dy);
            aimSin = eng::stable::sin(a);
            aimCos = eng::stable::cos(a);
            aimDx = kx;
            aimDy = ky;
            aimKnown = true;
        }
        // The angle is measured from the upward axis, so an offset of (0, 100) gives sine 0 and
        // cosine 1 and moves the bullet straight up by step.
        p += Vec2(aimSin * step, aimCos * step);
        break;
    }
    case 1: p.y += step; break;
    case 2: p.y -= step; break;
    case 3: p.x -= step; break;
    case 4: p.x += step; break;
    case 10: {
        // The counter goes to sin and cos as radians, so each frame turns one radian on a circle
        // of radius 10 around from.
        const float c = circleStep;
        p = Vec2(from.x + 10 * eng::stable::cos(c), from.y + 10 * eng::stable::sin(c));
        circleStep += 1;
        if (circleStep > 360) circleStep = 0;
        break;
    }
    default: break;
    }
    setPosition(p);
    // The x limits are in map points, while y is first turned into a screen height by adding mapY.
    if (p.x < -50 || p.x > 1500 || p.y + mapY < 0 || p.y + mapY > 800) removeBullet();
}

void nzdSprite::removeBullet() {
    retain(); // the list may hold the last reference
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    if (getParent()) removeFromParentAndCleanup(true);
    else cleanup();
    if (g) g->nzdList.eraseObject(this);
    autorelease();
}
