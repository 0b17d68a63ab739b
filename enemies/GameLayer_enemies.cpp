// The battle screen's factories for the enemy side: enemies with their shadows and
// turrets, turrets, and enemy bullets.
#include "battle/GameLayer.h"

#include <cstdint>

#include "enemies/EnemyCatalogue.h"
#include "enemies/enemySprite.h"
#include "enemies/nzdSprite.h"
#include "enemies/paotongSprite.h"
#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/sched/Scheduler.h"
#include "shell/GameSound.h"
#include "shell/Globals.h"

using eng::Vec2;
using namespace enemies;

void GameLayer::create_enemy(int kind, int variant, float speed, Vec2 start, Vec2 end) {
    // Counted before any check, so a call that creates nothing still shows in the totals. Kinds
    // outside 1 to kEnemyKinds are gathered in slot 0.
    spawnCount += 1;
    spawnByKind[(kind >= 1 && kind <= kEnemyKinds) ? kind : 0] += 1;
    const EnemyKind* k = enemyKind(kind);
    if (!k || !enemyBatch) return;

    if (isBossKind(kind)) {
        SHOW_JingGao();
        // The delay runs on the layer, not on the enemy, so SHOW_BOSS_DJS does not depend on the
        // sprite still being there 6 seconds later.
        runAction(eng::Sequence::create(eng::DelayTime::create(6), eng::CallFunc::create([this] { SHOW_BOSS_DJS(); })));
    }

    eng::SpriteFrame* frame = eng::SpriteFrameCache::instance().spriteFrameByName(k->picture);
    enemySprite* e = enemySprite::creatEnemy(frame, kind, speed, start, end);
    if (!e) return;

    if (kind >= 21 && kind <= 23) {
        e->runAction(eng::RepeatForever::create(
            eng::Animate::create(enemySprite::animationWithSingleFrames("feiji7_", 1, 3, 0.15f, false))));
        if (kind == 21) e->setRotation(-30);
        if (kind == 22) e->setRotation(30);
    }

    if (eng::Sprite* shadow = eng::Sprite::createWithSpriteFrameName(shadowPicture(kind))) {
        shadow->setPosition(shadowOffset(kind, e->getContentSize()));
        shadow->setColor(eng::kBlack);
        shadow->setOpacity(100);
        shadow->setScale(shadowScale(kind));
        if (kind == 31 && variant == 7) shadow->setFlipX(true);
        // As a child the shadow moves and turns with the enemy, and z -1 puts it behind its
        // parent.
        e->addChild(shadow, -1);
    }

    if (kind == 2 && variant == 2) e->setRotation(-40);
    if (kind == 24) e->setRotation(150);
    if (kind == 31 && variant == 2) e->setRotation(-142.4f);
    if (kind == 31 && variant == 3) e->setRotation(-51.7f);
    if (kind == 35 && variant == 1) e->setRotation(40);
    if (kind == 35 && variant == 2) e->setRotation(-40);

    enemyBatch->addChild(e, batchZ(kind));
    enemyList.pushBack(e);

    for (int i = 0; i < k->turretCount; ++i) {
        const TurretPlacement& t = k->turrets[i];
        // Turrets are not children of the enemy but siblings in enemyBatch. They are meant to keep
        // their place on it by getting the same speed and a path with both ends shifted by one
        // offset; shifting just one end would make them drift. The offset is not turned with the
        // enemy's rotation.
        createPaoTong(t.kind, speed, start + t.offset, end + t.offset);
    }
    if (kind == 15 && variant == 2) e->setRotation(66);
    e->variant = variant;
}

void GameLayer::createPaoTong(int kind, float speed, Vec2 start, Vec2 end) {
    const TurretKind* k = turretKind(kind);
    if (!k || !enemyBatch) return;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::instance().spriteFrameByName(k->picture);
    paotongSprite* t = paotongSprite::creatPaotong(frame, kind, speed, start, end);
    if (!t) return;
    if (k->mirrored) t->setFlipX(true);
    enemyBatch->addChild(t, 0);
    paotongList.pushBack(t);
}

void GameLayer::creat_nzd(int moveMode, int direction, float heading, float step, Vec2 from, Vec2 to) {
    (void)heading;
    // STOP, which Delete_ALL_PAOTONG sets, ends firing before the sound is played.
    if (STOP || !nzdBatch) return;
    GameSound::PlayEddects(13);
    eng::SpriteFrame* frame = eng::SpriteFrameCache::instance().spriteFrameByName("nzd3.png");
    nzdSprite* b = nzdSprite::creatnzd(frame, moveMode, step, from, to);
    if (!b) return;
    b->direction = direction;
    nzdBatch->addChild(b);
    nzdList.pushBack(b);
}

void GameLayer::nzdPass(float) {
    const std::uint64_t pass = eng::Scheduler::instance().passes();
    // Pass number and map Y are read once, so each bullet in this pass works with the same values.
    const float y = mapNode ? mapNode->getPositionY() : 0;
    // moveOneFrame may take its bullet out of nzdList, so the index moves on just when slot i
    // still holds b. If A is dropped from A, B, C, then B slides into slot 0 and is handled next
    // rather than skipped.
    for (std::size_t i = 0; i < nzdList.size();) {
        nzdSprite* b = nzdList[i];
        // Not yet due, or off the scene (a callback of its own would be paused or gone).
        if (b->firstPass <= pass && b->isRunning() && b->getParent()) b->moveOneFrame(y);
        if (i < nzdList.size() && nzdList[i] == b) ++i; // still listed: go on to the next
    }
}

void GameLayer::Delete_ALL_PAOTONG() {
    STOP = true;
    PL_WD = true;
    setTouchEnabled(false);
    // Turrets are hidden, not removed: they stay in paotongList and enemyBatch.
    for (paotongSprite* t : paotongList) t->setVisible(false);
}
