#pragma once
// A wingman: circles the plane on an ellipse 200 x ~63 points and fires type 1 bullets.
#include "engine/scene/Sprite.h"

class LiaoJi : public eng::Sprite {
public:
    static LiaoJi* createLiaoJi(const std::string& frame);
    int kind = 0;        // only kind 1 moves and fires
    int fireCount = 0;
    float phase = 0;     // radians
    void LiaoJiUpdate(float dt);
};
