// Pickups: power-up items, coins, player-side sparks and the armour bubble.
#include <cstdio>

#include "battle/GameLayer.h"
#include "battle/jinbiSprite.h"
#include "battle/penSprite.h"
#include "engine/actions/Action.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameSound.h"
#include "shell/Globals.h"

using eng::Vec2;

namespace {

// One row per kind that create_pentx can build. The row alone decides pictures, timing and whether
// the sprite ends by itself, so a new kind starts with a new row.
struct PenKind {
    int kind;
    const char* first;  // first picture
    const char* prefix; // animation frames prefix + n + ".png"
    int frames;         // n = 1 .. frames
    float delay;
    bool once;          // one-shot spark (removes itself at the end)
    float lift;         // placed this far above the given point
};

// Rows are found by their kind field, so their order is free, but a kind must stay unique because
// the first match wins. Prefix "zhaozi0" with 3 frames names zhaozi01.png to zhaozi03.png.
const PenKind kPenKinds[] = {
    {1, "wjph1.png", "wjph", 5, 0.025f, true, 0},
    {2, "zhaozi01.png", "zhaozi0", 3, 0.05f, false, 0},
    {3, "d01.png", "d0", 4, 0.05f, false, 0},
    {4, "b01.png", "b0", 4, 0.05f, false, 0},
    {20, "p01.png", "p0", 4, 0.05f, false, 0},
    {7, "zidanb01.png", "zidanb0", 3, 0.025f, true, 20},
    {8, "jiguangb01.png", "jiguangb0", 3, 0.025f, true, 0},
    {9, "daodanb01.png", "daodanb0", 4, 0.025f, true, 0},
    {10, "zidanb31.png", "zidanb3", 5, 0.025f, true, 0},
    {11, "zidanb21.png", "zidanb2", 5, 0.025f, true, 0},
    {12, "daodanb01.png", "daodanb0", 4, 0.04f, true, 0},
};

const PenKind* penKind(int kind) {
    for (const PenKind& k : kPenKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

} // namespace

// One-shot kinds go on penBatch and leave through delete_pentx. Kind 2 becomes the armour bubble,
// and the other looping kinds (3, 4 and 20) join djBatch and djList. An unknown kind does nothing.
void GameLayer::create_pentx(int kind, Vec2 p) {
    const PenKind* k = penKind(kind);
    if (!k) return;
    penSprite* s = penSprite::createPen(k->first, kind);
    if (!s) return;
    eng::Animation* anim = effectAnimation(k->prefix, 1, k->frames + 1, k->delay);
    bool hasFrames = !anim->frames().empty();
    if (k->once) {
        if (!penBatch) return;
        s->setPosition(p + Vec2(0, k->lift));
        // With no frames there is no animation whose end could remove the spark, so a call with
        // zero delay does it instead.
        if (hasFrames)
            s->runAction(eng::AnimateThenCall::create(anim, [this](eng::Node* n) { delete_pentx(n); }));
        else
            s->runAction(eng::DelayedCall::create(0, [this](eng::Node* n) { delete_pentx(n); }));
        penBatch->addChild(s);
        return;
    }
    if (hasFrames) s->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    s->setPosition(p);
    if (kind == 2) {
        if (!penBatch) return;
        // Only one bubble at a time.
        for (std::size_t i = 0; i < armourList.size(); ++i)
            if (armourList[i]->getParent()) armourList[i]->removeFromParent();
        // Emptied after the old bubbles have left their parent, so the list ends up holding just
        // the new one.
        armourList.clear();
        penBatch->addChild(s);
        armourBubble = s;
        armourList.pushBack(s);
        return;
    }
    // Leaving before the counters keeps dropCount and bombDropCount to items that really went on
    // the batch.
    if (!djBatch) return;
    djBatch->addChild(s);
    djList.pushBack(s);
    if (kind == 3) dropCount += 1;
    if (kind == 4) bombDropCount += 1;
}

// The parent test turns a second call for the same node into a no-op.
void GameLayer::delete_pentx(eng::Node* node) {
    if (node && node->getParent()) node->removeFromParent();
}

// The coin is a child of mapNode, so both points are in map coordinates. Flight and growth each
// take 0.25 s, and jinbiUpdate is delayed by the same time so that it starts when the coin has
// arrived.
void GameLayer::create_jinbi(int value, Vec2 from, Vec2 to) {
    // The level equal to nowIndex still pays: with nowIndex 5, level 4 gives nothing and level 5
    // does.
    if (LEVEL < eng::SettingsStore::instance().getInteger("nowIndex")) return; // replays pay no coins
    if (!mapNode) return;
    jinbiSprite* c = jinbiSprite::createJinbi(value);
    if (!c) return;
    eng::Animation* anim = effectAnimation("jinbi", 1, 4, 0.1f);
    if (!anim->frames().empty()) c->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    c->setPosition(from);
    c->runAction(eng::MoveTo::create(0.25f, to));
    mapNode->addChild(c, 2);
    c->setScale(0);
    float size = value == 3 ? 0.8f : value == 2 ? 0.7f : 0.6f;
    c->runAction(eng::ScaleTo::create(0.25f, size));
    c->schedule("jinbiUpdate", [c](float dt) { c->jinbiUpdate(dt); }, 0, eng::kRepeatForever, 0.25f);
}

// Kinds 4 and 20 pass true, which waives the bomb stock and the full gauge. The item itself is not
// removed here.
void GameLayer::use_dj(penSprite* item) {
    if (!item) return;
    auto& st = eng::SettingsStore::instance();
    switch (item->kind) {
    case 4:
        if (!bombActive) startBomb(true);
        break;
    case 20:
        if (Lifenum > 0) startXuLi(true);
        break;
    case 3:
        GameSound::PlayEddects(8);
        // With armour already on, the item is a refill: init_hj resets pl_hp, which is then stored
        // and shown.
        if (armourOn) {
            init_hj();
            st.setInteger("pl_hp", pl_hp);
            st.flush();
            show_hj();
        } else {
            if (plane) create_pentx(2, plane->getPosition() - Vec2(0, 20));
            // New armour takes its strength from HJ_LV just when one_game is above 0; otherwise
            // the pl_hp already held is shown and stored.
            if (st.getInteger("one_game") > 0) init_hj();
            show_hj();
            armourOn = true;
            st.setInteger("pl_hp", pl_hp);
            st.flush();
        }
        break;
    default:
        break;
    }
}
