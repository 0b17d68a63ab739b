/*
 * Creates sprites that either stick to the plane (kind 2) or, as items, sink slowly while drifting
 * sideways until they fall off the screen. Other kinds get no update and stay where they are put.
 */
#include "battle/penSprite.h"

#include <cstdlib>

#include "battle/GameLayer.h"
#include "engine/assets/SpriteFrameCache.h"
#include "shell/Global.h"

penSprite* penSprite::createPen(const std::string& frame, int kind) {
    auto* p = new penSprite();
    if (!p->initWithSpriteFrameName(frame)) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    p->kind = kind;
    // Starts with -1, 0 or 1; later picks are only left or right, so an item may fall straight
    // down only at first.
    p->driftDir = static_cast<int>(lrand48() % 3) - 1;
    if (p->isItem() || kind == 2) p->schedule("penUpdate", [p](float dt) { p->penUpdate(dt); });
    return p;
}

eng::Animation* penSprite::animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                     bool jpg) {
    return eng::Animation::createWithFrameRange(prefix, first, end, delay, jpg ? ".jpg" : ".png");
}

void penSprite::penUpdate(float) {
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    if (!g) return;
    if (kind == 2) {
        if (g->plane) setPosition(g->plane->getPosition());
        return;
    }
    if (!isItem()) return;
    driftCount += 1;
    // A new direction is drawn on every 36th update.
    if (driftCount > 35) {
        driftDir = (lrand48() % 2) ? 1 : -1;
        driftCount = 0;
    }
    setPosition(getPositionX() + static_cast<float>(driftDir), getPositionY() - 0.21f);
    float mapY = g->mapNode ? g->mapNode->getPositionY() : 0;
    // The map's offset turns the item's height into a screen height: 500 on a map at -510 gives
    // -10, which is below the edge.
    if (getPositionY() + mapY < 0) {
        // Sunk below the screen: gone for good.
        retain();
        // The retain above keeps the item alive while its parent and djList let go of it; release
        // must come last.
        unscheduleAllSelectors();
        if (getParent()) removeFromParent();
        g->djList.eraseObject(this);
        release();
    }
}
