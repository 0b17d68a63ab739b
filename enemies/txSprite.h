#pragma once
// A one-shot effect on txBatch: explosions and the bomb (effectId 20).
#include <string>

#include "engine/assets/Animation.h"
#include "engine/scene/Sprite.h"

class txSprite : public eng::Sprite {
public:
    int effectId = 0;

    static txSprite* creattx(eng::SpriteFrame* frame);
    void _getID(int id) { effectId = id; }
    static eng::Animation* animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                     bool jpg);
};
