// Explosions, wrecks, the bomb and the bonus series after a big kill.
#include <cstdlib>

#include "battle/BattleCommon.h"
#include "battle/GameLayer.h"
#include "enemies/txSprite.h"
#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "shell/GameSound.h"
#include "shell/Globals.h"

using eng::Vec2;

namespace {

// One frame-by-frame burst. create_tx takes the first picture as prefix plus "1.png" and passes
// frames and delay on to effectAnimation.
struct Burst {
    const char* prefix;
    int frames;
    float delay;
    float scale;
};

// Animated effect kinds 1, 2, 3, 4 and 6.
const Burst* burstOf(int kind) {
    // Kinds 1, 2 and 6 share one picture series and timing and differ just in scale: 1.0, 1.2 and
    // 0.5. The entries are static, so the returned pointer stays valid after the call.
    static const Burst k1{"OnceEffect_3_", 15, 0.025f, 1.0f};
    static const Burst k2{"OnceEffect_3_", 15, 0.025f, 1.2f};
    static const Burst k3{"OnceEffect_5_", 12, 0.05f, 1.0f};
    static const Burst k4{"OnceEffect_2_", 15, 0.05f, 1.0f};
    static const Burst k6{"OnceEffect_3_", 15, 0.025f, 0.5f};
    switch (kind) {
    case 1: return &k1;
    case 2: return &k2;
    case 3: return &k3;
    case 4: return &k4;
    case 6: return &k6;
    default: return nullptr;
    }
}

const char* bossWreck(int stage) {
    static const char* names[8] = {"boss11.png", "boss21.png", "boss3.png",  "boss41.png",
                                   "boss51.png", "boss61.png", "boss71.png", "boss81.png"};
    // Stages count from 1 and the array from 0, so stage 3 gives names[2], boss3.png. Stage 9 has
    // no entry and yields null, on which create_tx leaves before it makes a wreck or starts its
    // timer.
    return (stage >= 1 && stage <= 8) ? names[stage - 1] : nullptr;
}

} // namespace

void GameLayer::create_tx(int kind, Vec2 p) {
    if (const Burst* b = burstOf(kind)) {
        if (!txBatch) return;
        txSprite* fx = txSprite::creattx(
            eng::SpriteFrameCache::instance().spriteFrameByName(std::string(b->prefix) + "1.png"));
        if (!fx) return;
        eng::Animation* anim = effectAnimation(b->prefix, 1, b->frames + 1, b->delay);
        fx->runAction(eng::AnimateThenCall::create(anim, [this](eng::Node* n) { delete_tx(n); }));
        fx->setPosition(p);
        fx->setScale(b->scale);
        txBatch->addChild(fx);
        return;
    }
    switch (kind) {
    case 10:
    case 11:
    case 40: {
        if (!mapNode) return;
        const char* picture = (kind == 10) ? bossWreck(LEVEL) : (kind == 11 ? "junjian1.png" : "boss11.png");
        if (!picture) return;
        eng::Sprite* wreck = eng::Sprite::createWithSpriteFrameName(picture);
        if (!wreck) return;
        wreck->setPosition(p);
        if (kind == 11) wreck->setColor({100, 100, 100});
        // Kind 10 leads on to the next level: its wreck lasts 2 seconds, then delete_tx2 flies the
        // plane off and calls levelup. Kinds 11 and 40 lie for 20 seconds and are just removed by
        // delete_tx4.
        if (kind == 10)
            wreck->runAction(eng::DelayedCall::create(2, [this](eng::Node* n) { delete_tx2(n); }));
        else
            wreck->runAction(eng::DelayedCall::create(20, [this](eng::Node* n) { delete_tx4(n); }));
        mapNode->addChild(wreck, 0);
        return;
    }
    case 20: {
        if (!txBatch) return;
        if (auto* flash = eng::LayerColor::create({255, 255, 255, 255})) {
            flash->setAnchorPoint({0, 0});
            flash->setPosition(0, 0);
            flash->runAction(eng::Sequence::create(eng::FadeTo::create(0.3f, 0),
                                                   eng::CallFuncN::create([this](eng::Node* n) { delete_tx3(n); })));
            addChild(flash, 1000);
        }
        show_dz();
        txSprite* bomb = txSprite::creattx(eng::SpriteFrameCache::instance().spriteFrameByName("leibao3.png"));
        if (!bomb) return;
        // delete_tx looks for effectId 20 to tell the bomb from an ordinary burst.
        bomb->_getID(20);
        // Placed first: a move takes its start from where the sprite stands when the move
        // begins, so the bomb rises from p and not from the map's origin.
        bomb->setPosition(p);
        bomb->setRotation(0);
        // The bomb's actions run side by side. The growth to 1.5 takes 0.3 seconds and the shrink
        // to 0 starts after bombSeconds, so bombSeconds has to stay above 0.3 or the two scalings
        // would overlap.
        bomb->runAction(eng::Sequence::create(eng::DelayTime::create(bombSeconds), eng::ScaleTo::create(0.1f, 0),
                                              eng::CallFuncN::create([this](eng::Node* n) { delete_tx(n); })));
        // Turned by its full amount (several whole turns), not the shortest way.
        bomb->runAction(eng::RotateBy::create(bombSeconds, -720 * bombSeconds - 360));
        bomb->runAction(eng::MoveTo::create(0.2f, p + Vec2(0, 150)));
        bomb->runAction(eng::ScaleTo::create(0.3f, 1.5f));
        txBatch->addChild(bomb);
        bombList.pushBack(bomb);
        // The centre is where the rise ends, 150 points above p. It is set at once, though the
        // sprite needs 0.2 seconds to get there.
        bombCentre = p + Vec2(0, 150);
        return;
    }
    default:
        return;
    }
}

void GameLayer::delete_tx(eng::Node* node) {
    if (!node) return;
    auto* fx = dynamic_cast<txSprite*>(node);
    if (fx && fx->effectId == 20) {
        if (btnBomb) btnBomb->setEnabled(true);
        bombActive = false;
        if (txBatch) txBatch->removeChild(fx, true);
        // Empties the whole list, not just this entry, so it fits one bomb at a time.
        bombList.clear();
        // The same tagged blink the battle starts with, so the next bomb can stop it.
        if (btnBomb) btnBomb->runAction(battle::blinkForever(120, 0.5f));
        return;
    }
    if (node->getParent()) node->removeFromParentAndCleanup(true);
}

void GameLayer::delete_tx2(eng::Node* node) {
    if (node && node->getParent()) node->removeFromParentAndCleanup(true);
    if (!plane) return;
    // Level-up waits for the 2-second climb, so it comes about 4 seconds after the kind 10 wreck
    // was made. Without a plane the method has already returned and levelup is not called from
    // here.
    plane->runAction(eng::Sequence::create(eng::MoveBy::create(2, {0, 800}), eng::CallFunc::create([this] { levelup(); })));
}

void GameLayer::delete_tx3(eng::Node* node) {
    if (node && node->getParent()) node->removeFromParentAndCleanup(true);
}

void GameLayer::delete_tx4(eng::Node* node) {
    if (node && node->getParent()) node->removeFromParentAndCleanup(true);
}

// A scheduled tick with two counters: bonusBeat gives a burst on every third call, bonusTicks ends
// the series. From zero, bursts come on calls 3, 6 and so on to 99, which makes 33, and call 101
// unschedules the method and clears both counters for the next series.
void GameLayer::create_tx2(float) {
    bonusBeat += 1;
    if (bonusBeat > 2) {
        GameSound::PlayEddects(3);
        for (int i = 0; i < 6; ++i) {
            // The remainder runs from 0 to 199, so each offset lies between -100 and 99.
            const float ox = static_cast<float>(lrand48() % 200 - 100);
            const float oy = static_cast<float>(lrand48() % 200 - 100);
            create_tx(6, bonusPoint + Vec2(ox, oy));
        }
        create_tx(4, bonusPoint);
        create_jinbi(static_cast<int>(lrand48() % 3) + 1, bonusPoint, bonusPoint);
        bonusBeat = 0;
    }
    bonusTicks += 1;
    if (bonusTicks > 100) {
        unschedule("create_tx2");
        bonusTicks = 0;
        bonusBeat = 0;
    }
}
