#pragma once
// A coin thrown out of a wreck: after 0.25 s it homes on the plane at 10 points per
// frame and is collected within 20 points on both axes.
#include <string>

#include "engine/assets/Animation.h"
#include "engine/scene/Sprite.h"

class jinbiSprite : public eng::Sprite {
public:
    static jinbiSprite* createJinbi(int value);
    static eng::Animation* animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                     bool jpg);
    int value = 1; // 1, 2 or 3 coins
    void jinbiUpdate(float dt);
};
