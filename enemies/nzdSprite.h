#pragma once
// An enemy bullet: a small spinning ball on the map (nzdBatch), listed in nzdList.
#include <cstdint>

#include "engine/scene/Sprite.h"

class nzdSprite : public eng::Sprite {
public:
    float circleStep = 0; // angle counter of the circling motion
    int moveMode = 0;     // 8: travels by a move-to action
    int direction = 0;    // 0 aimed, 1 up, 2 down, 3 left, 4 right, 10 circling
    eng::Vec2 from;
    eng::Vec2 to;
    float step = 0;       // points per frame (seconds for moveMode 8)
    float spin = 0;
    // Aimed bullets: sine and cosine of the heading, with the offset to - from they were
    // worked out from (its bits), so the heading is only worked out again when it changes.
    bool aimKnown = false;
    std::uint32_t aimDx = 0, aimDy = 0;
    float aimSin = 0, aimCos = 0;
    // The battle moves its bullets from one loop (GameLayer::nzdPass) instead of a
    // callback each; this is the first scheduler pass that moves this one.
    std::uint64_t firstPass = 0;

    static nzdSprite* creatnzd(eng::SpriteFrame* frame, int moveMode, float step, eng::Vec2 from, eng::Vec2 to);
    void nzdMove(int moveMode, float step, eng::Vec2 from, eng::Vec2 to);
    void nzdupdate(float dt);
    // One frame of flight with the map's Y given (the same for every bullet of a pass).
    void moveOneFrame(float mapY);
    // Takes the bullet off nzdBatch and out of nzdList.
    void removeBullet();
};
