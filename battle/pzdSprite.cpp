/*
 * Creates a bullet from its numbered picture and schedules its own update, which moves it one
 * fixed step per call until its Y is out of range. It then removes itself through removeBullet.
 */
#include "battle/pzdSprite.h"

#include <cstdio>

pzdSprite* pzdSprite::createPzd(int type, float speed, float dx, float rotation, float power, float scale,
                                eng::Vec2 start, eng::Vec2 target) {
    char name[32];
    std::snprintf(name, sizeof name, "dm%d.png", type);
    auto* b = new pzdSprite();
    if (!b->initWithSpriteFrameName(name)) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    b->type = type;
    b->speed = speed;
    b->dx = dx;
    b->rotation = rotation;
    b->power = power;
    b->scale = scale;
    b->start = start;
    b->target = target;
    b->setPosition(start);
    b->setScale(0); // shown from its first update on
    b->schedule("pzdUpdate", [b](float dt) { b->pzdUpdate(dt); });
    return b;
}

void pzdSprite::pzdUpdate(float) {
    setScale(scale);
    setRotation(rotation);
    setPosition(getPositionX() + dx, getPositionY() + speed);
    if (getPositionY() > 800 || getPositionY() < -20) removeBullet();
}

void pzdSprite::removeTrail() {
    if (trail) {
        trail->removeFromParent();
        trail = nullptr;
    }
}

// Dropping the parent and the list may give up the last references, so the extra one must last
// until the final line. The scheduled lambda holds a bare pointer and is cancelled first.
void pzdSprite::removeBullet() {
    removeTrail();
    retain(); // keep alive while leaving both owners
    unscheduleAllSelectors();
    if (getParent()) removeFromParent();
    if (ownerList) {
        auto* list = ownerList;
        ownerList = nullptr;
        list->eraseObject(this);
    }
    release();
}
