#pragma once
// A main-gun bullet: flies straight by (dx, speed) points per frame with a fixed
// rotation, and leaves its batch and list once its Y is out of -20..800 (X is never
// tested, so a slanted bullet leaving the side flies on until its Y is out).
#include "engine/core/Ref.h"
#include "engine/scene/Labels.h"
#include "engine/scene/Sprite.h"

class pzdSprite : public eng::Sprite {
public:
    // Picture "dm<type>.png" of the bullet sheet; null when the frame is missing.
    static pzdSprite* createPzd(int type, float speed, float dx, float rotation, float power, float scale,
                                eng::Vec2 start, eng::Vec2 target);

    int type = 0;
    float speed = 0;     // points per frame along Y (up is positive)
    float dx = 0;        // points per frame along X
    float rotation = 0;  // degrees, fixed for the bullet's life
    float power = 1;     // stored, no effect
    float scale = 1;
    eng::Vec2 start;
    eng::Vec2 target;
    // The list that holds the bullet (the battle's pzdList, or a preview's own list);
    // the bullet leaves it together with its parent when it flies out of range.
    eng::RefVector<pzdSprite>* ownerList = nullptr;
    eng::MotionStreak* trail = nullptr; // none of the bullets in play has one

    void pzdUpdate(float dt);
    // Takes the bullet off its parent and out of its list.
    void removeBullet();
    void removeTrail();
};
