#pragma once
// A turret riding a boat, tank, the warship or a boss: repeats its carrier's journey,
// turns to the plane and fires on its own timer. On enemyBatch, listed in paotongList.
#include "engine/scene/Sprite.h"

class paotongSprite : public eng::Sprite {
public:
    int hp = 0;
    int kind = 0;          // turret kind 1..30
    float aim = 0;         // angle to the plane, radians
    int fireCount = 0;
    int state = 0;         // 0 normal, 3 hit flash, 4 destroyed
    eng::Vec2 home;        // start point

    static paotongSprite* creatPaotong(eng::SpriteFrame* frame, int kind, float speed, eng::Vec2 start,
                                       eng::Vec2 end);
    void initpaotong(int kind, float speed, eng::Vec2 start, eng::Vec2 end);
    void Rotatemove(float dt);
    void start_move();

private:
    void fire(eng::Vec2 from, float step);
    void removeNow();
    bool removed_ = false;
};
