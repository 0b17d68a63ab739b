/*
 * Runs the turrets that ride on larger enemies. Set-up looks the kind up in the catalogue, takes
 * its hit points for the current level, starts its journey and schedules the per-frame routine.
 * That routine aims, counts towards the next shot, reacts to the state set by hits and checks the
 * range, in that order. Removal can be reached from several places in it and takes effect once.
 */
#include "enemies/paotongSprite.h"

#include <cmath>

#include "battle/GameLayer.h"
#include "enemies/EnemyCatalogue.h"
#include "engine/actions/Action.h"
#include "engine/core/StableMath.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using eng::Vec2;
using namespace enemies;

namespace {
GameLayer* battle() { return Singleton<Global>::instance()->p_GameLayer; }
} // namespace

paotongSprite* paotongSprite::creatPaotong(eng::SpriteFrame* frame, int kind, float speed, Vec2 start, Vec2 end) {
    auto* t = new paotongSprite();
    if (!frame || !t->initWithSpriteFrame(frame)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    t->initpaotong(kind, speed, start, end);
    return t;
}

void paotongSprite::initpaotong(int kind_, float speed, Vec2 start, Vec2 end) {
    setPosition(start);
    home = start;
    kind = kind_;
    const TurretKind* k = turretKind(kind);
    // An unknown kind stays at start with no hit points, journey or timer.
    if (!k) return;
    // A level outside 1 to 9 uses the first entry of the hit-point table.
    const int stage = (LEVEL >= 1 && LEVEL <= 9) ? LEVEL : 1;
    hp = k->hp[stage - 1];
    switch (k->program) {
    case Program::Delay1:
        runAction(eng::Sequence::create(eng::DelayTime::create(1), eng::MoveTo::create(speed, end)));
        break;
    case Program::Delay10:
        runAction(eng::Sequence::create(eng::DelayTime::create(10), eng::MoveTo::create(speed, end)));
        break;
    case Program::Sway:
        // The first leg runs from start to 100 points right of end; after that the turret swings
        // over 200 points, two seconds each way. The speed argument plays no part.
        runAction(eng::RepeatForever::create(eng::Sequence::create(eng::MoveTo::create(2, {end.x + 100, end.y}),
                                                                   eng::MoveTo::create(2, {end.x - 100, end.y}))));
        break;
    default:
        runAction(eng::MoveTo::create(speed, end));
        break;
    }
    schedule("Rotatemove", [this](float dt) { Rotatemove(dt); });
}

void paotongSprite::fire(Vec2 from, float step) {
    GameLayer* g = battle();
    if (!g || !g->plane || !g->mapNode) return;
    // The plane is in screen coordinates; taking off the map's position gives the target in the
    // map coordinates bullets use.
    g->creat_nzd(1, 0, 0, step, from, g->plane->getPosition() - g->mapNode->getPosition());
}

void paotongSprite::Rotatemove(float) {
    GameLayer* g = battle();
    const TurretKind* k = turretKind(kind);
    if (!g || !k || removed_) return;
    const Vec2 here = getPosition(); // bullets leave from where the turret starts the frame

    // 1. Face the plane.
    if (state != 4 && k->aims && g->plane && g->mapNode) {
        const Vec2 onScreen = here + g->mapNode->getPosition();
        const Vec2 pl = g->plane->getPosition();
        // The offset runs from the plane to the turret with x first, so a plane straight below
        // gives angle 0 and leaves the picture unturned.
        aim = eng::stable::atan2(onScreen.x - pl.x, onScreen.y - pl.y);
        setRotation(aim * 180.0f / 3.1415927f);
    }

    // 2. Fire timer.
    switch (k->fire) {
    case TurretFire::None:
        break;
    case TurretFire::Timer:
        fireCount += 1;
        // Higher levels fire faster: level 1 shoots on the 186th frame, level 9 on the 66th.
        if (fireCount > 200 - 15 * LEVEL) {
            fire(here, static_cast<float>(LEVEL));
            fireCount = 0;
        }
        break;
    case TurretFire::Burst:
        fireCount += 1;
        if (fireCount > 200) fireCount = 0;
        // Ten shots at counts 10, 20 and so on to 100, then a pause until the count passes 200 and
        // starts again from 0.
        if (fireCount >= 10 && fireCount <= 100 && fireCount % 10 == 0) fire(here, static_cast<float>(LEVEL));
        break;
    case TurretFire::Fixed:
        fireCount += 1;
        if (fireCount > k->period - 1) {
            fire(here, k->step);
            fireCount = 0;
        }
        break;
    case TurretFire::DoorLeft:
    case TurretFire::DoorRight: {
        const bool left = (k->fire == TurretFire::DoorLeft);
        fireCount += 1;
        // The slide lasts five frames of 20 points, 100 in all, and the shot leaves on the fifth.
        if (fireCount > k->period) setPositionX(getPositionX() + (left ? -20.0f : 20.0f));
        if (fireCount > k->period + 4) {
            fire(here + Vec2(left ? 25.0f : -25.0f, 0), k->step);
            fireCount = 0;
        }
        break;
    }
    }

    // 3. Flash or removal.
    if (state == 3) {
        setColor({255, 0, 0});
        // start_move() looks at the state again when it runs, so a call queued before a change
        // acts on the newer state, and a second call after the flash has ended does nothing.
        runAction(eng::DelayedCall::create(0.002f, [this](eng::Node*) { start_move(); }));
    } else if (state == 4) {
        runAction(eng::DelayedCall::create(0, [this](eng::Node*) { start_move(); }));
    }

    // 4. Boat and tank guns leave with the right half of the screen or below it.
    if (k->rangeChecked) {
        const float mapY = g->mapNode ? g->mapNode->getPositionY() : 0;
        if (getPositionY() + mapY < -100 || getPositionX() >= 682) removeNow();
    }
}

void paotongSprite::start_move() {
    if (state == 3) {
        setColor(eng::kWhite);
        state = 0;
    } else if (state == 4) {
        removeNow();
    }
}

void paotongSprite::removeNow() {
    // Several queued calls may arrive for one turret, and the range check may get here first; the
    // flag lets just one of them through.
    if (removed_) return;
    removed_ = true;
    retain(); // the list may hold the last reference
    GameLayer* g = battle();
    if (getParent()) removeFromParentAndCleanup(true);
    else cleanup();
    if (g) g->paotongList.eraseObject(this);
    autorelease();
}
