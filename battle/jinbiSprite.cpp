/*
 * Moves a coin toward the plane one step per update, then on pick-up credits its value to the
 * running total and the battle's count, saves the total and removes the coin.
 */
#include "battle/jinbiSprite.h"

#include <cmath>

#include "battle/GameLayer.h"
#include "engine/core/Saturate.h"
#include "engine/store/SettingsStore.h"
#include "shell/CFontNumber.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

// The coin comes back autoreleased, so the caller must add it to a parent or retain it.
jinbiSprite* jinbiSprite::createJinbi(int value) {
    auto* c = new jinbiSprite();
    if (!c->initWithSpriteFrameName("jinbi1.png")) {
        delete c;
        return nullptr;
    }
    c->autorelease();
    c->value = value;
    return c;
}

eng::Animation* jinbiSprite::animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                       bool jpg) {
    return eng::Animation::createWithFrameRange(prefix, first, end, delay, jpg ? ".jpg" : ".png");
}

// The elapsed time is ignored, so speed depends on how often this is called.
void jinbiSprite::jinbiUpdate(float) {
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    if (!g || !g->plane) return;
    eng::Vec2 target = g->planeMapPos();
    eng::Vec2 p = getPosition();
    if (!g->gameOver) {
        eng::Vec2 d = target - p;
        float len = d.length();
        if (len > 0) {
            // Capping the step at the remaining distance prevents overshoot: from 25 points away
            // it moves 10, from 4 it moves 4.
            float stepLen = len < 10 ? len : 10;
            p = p + d * (stepLen / len);
            setPosition(p);
        }
    }
    // Tests the position after the move, even once the game is over, when coins stop homing.
    if (std::fabs(p.x - target.x) < 20 && std::fabs(p.y - target.y) < 20) {
        GameSound::PlayEddects(1);
        if (!STOP) {
            jinbi_num = eng::satAdd(jinbi_num, value);
            g->coinsCollected = eng::satAdd(g->coinsCollected, value);
            if (jinbiFont) jinbiFont->SetNumber(jinbi_num);
        }
        auto& st = eng::SettingsStore::instance();
        st.setInteger("jinbi_num", jinbi_num);
        st.flush();
        // Removal comes last because it may release the coin's last reference.
        unscheduleAllSelectors();
        removeFromParent();
    }
}
