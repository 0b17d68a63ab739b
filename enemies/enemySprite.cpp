/*
 * Creates enemies and carries each one through movement, firing, damage and removal. EnemyMove
 * sets the hit points, starts the movement program of the kind and, for some kinds, a wake sprite,
 * then schedules Enemyupdate, which drives the rest frame by frame. The steps communicate through
 * state: 0 is normal, 3 is just hit and 4 is destroyed, and start_move either clears a hit or
 * finishes a removal. Positions are in map coordinates, so the map node's position is added or
 * subtracted wherever the screen or the plane matters.
 */
#include "enemies/enemySprite.h"

#include <cmath>
#include <cstdio>

#include "battle/GameLayer.h"
#include "enemies/EnemyCatalogue.h"
#include "enemies/paotongSprite.h"
#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "progression/WinOrLoseLayer.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using eng::Vec2;
using namespace enemies;

namespace {

GameLayer* battle() { return Singleton<Global>::instance()->p_GameLayer; }

float mapYOf(GameLayer* g) { return (g && g->mapNode) ? g->mapNode->getPositionY() : 0.0f; }

} // namespace

// Returns null when the frame is missing or the sprite cannot be initialised. A successful result
// is autoreleased, so the caller has to add it to a parent or retain it to keep it.
enemySprite* enemySprite::creatEnemy(eng::SpriteFrame* frame, int kind, float speed, Vec2 start, Vec2 end) {
    auto* e = new enemySprite();
    if (!frame || !e->initWithSpriteFrame(frame)) {
        delete e;
        return nullptr;
    }
    e->autorelease();
    e->EnemyMove(kind, speed, start, end);
    return e;
}

eng::Animation* enemySprite::animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                       bool jpg) {
    return eng::Animation::createWithFrameRange(prefix, first, end, delay, jpg ? ".jpg" : ".png");
}

void enemySprite::EnemyMove(int kind_, float speed_, Vec2 start, Vec2 end) {
    curPos = start;
    setPosition(start);
    kind = kind_;
    speed = speed_;
    hp = enemyHitPoints(kind, LEVEL);
    state = 0;
    // The halving must come before hpUnit is taken below, so that a boss with halved points still
    // starts with a full bar.
    if (eng::SettingsStore::instance().getInteger(skey::boolVIP) == 1) hp *= 0.5f;

    startProgram(start, end);
    startWake(end);

    if (isBossKind(kind)) {
        GameLayer* g = battle();
        // One unit is a hundredth of the starting hit points, which makes a full bar 100 * 2.66 =
        // 266 points wide. A boss starting at 500 has a unit of 5, and at 250 left its bar is 133
        // wide.
        hpUnit = hp / 100.0f;
        if (g && g->mapNode) {
            hpBarBatch = eng::SpriteBatchNode::create("bosshp.png", 29);
            if (hpBarBatch) {
                g->mapNode->addChild(hpBarBatch, 100);
                hpBar = eng::Sprite::createWithTexture(hpBarBatch->getTexture(),
                                                      eng::Rect(0, 0, hp / hpUnit * 2.66f, 9));
                if (hpBar) {
                    hpBar->setPosition(getPosition());
                    hpBarBatch->addChild(hpBar);
                }
            }
        }
    }
    schedule("Enemyupdate", [this](float dt) { Enemyupdate(dt); });
}

// Starts the engine actions for kinds that move by themselves. PerFrame kinds get none here
// because move() steps them from Enemyupdate, and an unknown kind simply stays at its start. For
// the MoveTo programs speed is a duration in seconds, whereas move() uses it as points per frame.
void enemySprite::startProgram(Vec2 start, Vec2 end) {
    const EnemyKind* k = enemyKind(kind);
    if (!k) return;
    const float sx = start.x, sy = start.y;
    switch (k->program) {
    case Program::PerFrame:
    case Program::Stand:
        break;
    case Program::MoveTo:
        runAction(eng::MoveTo::create(speed, end));
        break;
    case Program::Delay1:
        runAction(eng::Sequence::create(eng::DelayTime::create(1), eng::MoveTo::create(speed, end)));
        break;
    case Program::Delay10:
        runAction(eng::Sequence::create(eng::DelayTime::create(10), eng::MoveTo::create(speed, end)));
        break;
    case Program::LoopRight:
    case Program::LoopLeft: {
        // Dive, a tight turn, and out to the side; deeper on stage 9.
        const float m = (k->program == Program::LoopLeft) ? -1.0f : 1.0f;
        const bool deep = (LEVEL == 9);
        const float d1 = deep ? 700 : 600, d2 = deep ? 850 : 750, d4 = deep ? 700 : 650;
        auto* remove = eng::CallFunc::create([this] { _remove(); });
        runAction(eng::Sequence::create(
            eng::MoveTo::create(1, {sx, sy - d1}),
            eng::Spawn::create(eng::MoveTo::create(0.35f, {sx + m * 50, sy - d2}), eng::RotateTo::create(0.35f, -90 * m)),
            eng::MoveTo::create(0.35f, {sx + m * 100, sy - d2}),
            eng::Spawn::create(eng::MoveTo::create(0.35f, {sx + m * 150, sy - d4}), eng::RotateTo::create(0.35f, -180 * m)),
            eng::Spawn::create(eng::MoveTo::create(2, {sx + m * 500, sy + 200}), eng::RotateTo::create(3, -150 * m)),
            remove));
        break;
    }
    case Program::LoopWide: {
        auto* remove = eng::CallFunc::create([this] { _remove(); });
        runAction(eng::Sequence::create(
            eng::MoveTo::create(1, {sx, sy - 500}),
            eng::Spawn::create(eng::MoveTo::create(0.35f, {sx + 100, sy - 650}), eng::RotateTo::create(0.35f, -90)),
            eng::MoveTo::create(0.35f, {sx + 150, sy - 650}),
            eng::Spawn::create(eng::MoveTo::create(0.35f, {sx + 250, sy - 550}), eng::RotateTo::create(0.35f, -150)),
            eng::Spawn::create(eng::MoveTo::create(1.5f, {sx + 500, sy + 200}), eng::RotateTo::create(3, -150)),
            remove));
        break;
    }
    case Program::Sway:
        // Swings 100 points to either side of end without stopping. The first leg also brings the
        // enemy there from its start position, in the same 2 seconds.
        runAction(eng::RepeatForever::create(eng::Sequence::create(eng::MoveTo::create(2, {end.x + 100, end.y}),
                                                                   eng::MoveTo::create(2, {end.x - 100, end.y}))));
        break;
    }
}

// The wake is a child of the map node, not of the enemy, so it does not follow by itself. It gets
// its own MoveTo with the same duration and the same offset at both ends, which keeps it in step
// with an enemy that moves straight from start to end.
void enemySprite::startWake(Vec2 end) {
    GameLayer* g = battle();
    if (!g || !g->mapNode) return;
    const char* pattern = nullptr;
    int frames = 0;
    Vec2 offset;
    float rotation = 0;
    eng::Sprite** slot = nullptr;
    if ((kind == 3 && LEVEL != 2) || kind == 39) {
        pattern = "bowen00%d.png";
        frames = 3;
        offset = {kind == 3 ? -47.0f : 47.0f, 0};
        slot = &wake1;
    } else if (kind == 4) {
        pattern = "bowen00%d.png";
        frames = 3;
        offset = {0, 94};
        rotation = 90;
        slot = &wake2;
    } else if (kind == 17) {
        pattern = "bowen0%d.png";
        frames = 4;
        offset = {0, 327};
        rotation = -90;
        slot = &wake3;
    } else {
        return;
    }
    auto* anim = eng::Animation::create();
    char name[32];
    for (int n = 1; n <= frames; ++n) {
        std::snprintf(name, sizeof name, pattern, n);
        anim->addSpriteFrameWithName(name);
    }
    anim->setDelayPerUnit(0.08f);
    std::snprintf(name, sizeof name, pattern, 1);
    eng::Sprite* wake = eng::Sprite::createWithSpriteFrameName(name);
    if (!wake) return;
    wake->setFlipX(kind != 39);
    wake->setRotation(rotation);
    wake->setPosition(getPosition() + offset);
    wake->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    wake->runAction(eng::Sequence::create(eng::MoveTo::create(speed, end + offset),
                                          eng::CallFunc::create([this] { delete_bowen(); })));
    g->mapNode->addChild(wake, 0);
    wake->retain(); // released by delete_bowen, so the enemy never points at a freed wake
    *slot = wake;
}

enemySprite::~enemySprite() {
    // A wake still running holds a call-back into this enemy: stop it first.
    for (eng::Sprite* w : {wake1, wake2, wake3}) {
        if (!w) continue;
        w->stopAllActions();
        w->release();
    }
}

// Safe to call repeatedly: each slot is emptied before its wake is taken down, so a second call
// finds nothing to do. The reference retained in startWake is given up last, which keeps the wake
// valid while its actions are stopped and it leaves its parent.
void enemySprite::delete_bowen() {
    for (eng::Sprite** w : {&wake1, &wake2, &wake3}) {
        if (!*w) continue;
        eng::Sprite* wake = *w;
        *w = nullptr;
        wake->stopAllActions();
        if (wake->getParent()) wake->removeFromParentAndCleanup(true);
        wake->release();
    }
}

// Moves one step per call, without regard to elapsed time. curPos is the position being advanced
// and is then copied to the node, so code that moves the node directly must update curPos too or
// the next step jumps back. Variants not listed leave the enemy where it is.
void enemySprite::move() {
    const bool isStage2 = (LEVEL == 2);
    // dx is the sideways step and dr the change of tilt in degrees, both per frame. For example,
    // kind 9 in variant 8 drifts 2 points right and turns by -0.2 on each call.
    float dx = 0.4f, dr = 0.08f;
    switch (kind) {
    case 9: dx = 2; dr = 0.2f; break;
    case 11: dx = speed; dr = 0; break;
    case 31: dx = speed; dr = 0.1f; break;
    case 13:
    case 14: dx = isStage2 ? 4.0f : 2.0f; dr = 0; break;
    default: break;
    }
    // These enemies hold a set angle on the diagonal variants instead of the accumulated tilt.
    const bool fixedTurn = (kind == 11 && (LEVEL == 5 || LEVEL == 9));
    switch (variant) {
    case 2:
        curPos.y -= speed;
        break;
    case 3:
        curPos.x -= speed;
        if (kind != 28 && kind != 31) setRotation(90);
        break;
    case 4:
        curPos.x += speed;
        if (kind != 28 && kind != 33) setRotation(-90);
        break;
    case 7:
        if (kind == 31) {
            setFlipX(true);
            curPos.x += 0.7f;
        } else {
            curPos.x -= dx;
        }
        tilt += dr;
        curPos.y -= speed;
        setRotation(fixedTurn ? 40.0f : tilt);
        break;
    case 8:
        if (kind == 31) {
            setFlipX(false);
            curPos.x -= 0.7f;
        } else {
            curPos.x += dx;
        }
        tilt -= dr;
        curPos.y -= speed;
        setRotation(fixedTurn ? -40.0f : tilt);
        break;
    case 9:
        curPos.x -= dx;
        tilt -= dr;
        curPos.y += speed;
        setRotation(fixedTurn ? 140.0f : tilt);
        break;
    case 10:
        curPos.x += dx;
        tilt -= dr;
        curPos.y += speed;
        setRotation(fixedTurn ? -140.0f : tilt);
        break;
    default:
        return;
    }
    setPosition(curPos);
}

void enemySprite::fireOwnVolley() {
    GameLayer* g = battle();
    const Volley* v = enemyVolley(kind, variant);
    if (!g || !v || !g->plane || !g->mapNode) return;
    // The plane's position is on the screen, while shots start from map coordinates, so the map
    // offset is taken off. A plane at (400, 100) with the map at (0, -1000) gives the target (400,
    // 1100).
    const Vec2 target = g->plane->getPosition() - g->mapNode->getPosition();
    const Vec2 p = getPosition();
    for (int i = 0; i < v->count; ++i) g->creat_nzd(1, v->direction, 0, v->step, p + v->offsets[i], target);
}

void enemySprite::updateBossBar() {
    if (!hpBar) return;
    if (hp > 0) {
        hpBar->setPosition(getPositionX(), getPositionY() - getContentSize().height / 2);
        hpBar->setTextureRect(eng::Rect(0, 0, hp / hpUnit * 2.66f, 9));
    } else {
        hp = 0;
        if (hpBarBatch) hpBarBatch->removeChild(hpBar, true);
        // Clearing the pointer makes later calls return at the top, so the removed bar is not
        // touched again.
        hpBar = nullptr;
    }
}

// Affects the turrets whose box overlaps this enemy. A destroyed enemy takes them down outright,
// whatever hit points they have left; a mere hit costs each 1 point, and a turret that reaches 0
// is destroyed with the same effect.
void enemySprite::hitTurrets(bool destroyed) {
    GameLayer* g = battle();
    if (!g) return;
    // Walk by index: create_tx does not touch the turret list, but be safe about size.
    for (std::size_t i = 0; i < g->paotongList.size(); ++i) {
        paotongSprite* t = g->paotongList[i];
        if (!EvadeRect_paoTong(t, this, 0)) continue;
        if (destroyed) {
            t->state = 4;
            g->create_tx(1, t->getPosition());
        } else {
            t->hp -= 1;
            if (t->hp <= 0) {
                t->state = 4;
                g->create_tx(1, t->getPosition());
            } else {
                t->state = 3;
            }
        }
    }
}

void enemySprite::Enemyupdate(float) {
    GameLayer* g = battle();
    if (!g) return;

    // 1. Own fire.
    if (kind == 27 || kind == 28 || kind == 35 || kind == 37 || kind == 38) {
        // The counter must exceed the limit, so a volley comes every 7th frame, or every 21st for
        // kind 35.
        const int limit = (kind == 35) ? 20 : 6;
        fireCount += 1;
        if (fireCount > limit) {
            fireOwnVolley();
            fireCount = 0;
        }
    }

    // 2. Bosses: the bar, and leaving when the countdown has run out.
    if (isBossKind(kind)) {
        updateBossBar();
        if (g->bossSeconds < 1 && g->bossFrames < 1) {
            stopAllActions();
            Vec2 p = getPosition();
            const bool up = (kind == 12 || kind == 16 || kind == 34);
            if (up) p.y += 10;
            else p.x -= 10;
            // Upward leavers are gone once they are 800 points above the 720 point screen edge.
            // With the map Y at -1000 that is a map Y above 2520. The others leave to the left,
            // past X -500.
            const bool gone = up ? (p.y > 720 + 800 - mapYOf(g)) : (p.x < -500);
            // This branch runs again on each frame after the countdown ends, so bossEscaped
            // ensures that the result layer is added only once.
            if (gone && !g->bossEscaped) {
                state = 4;
                if (auto* scene = eng::Director::instance().getRunningScene()) {
                    if (auto* result = WinOrLoseLayer::create()) scene->addChild(result, 0, 1);
                }
                g->bossEscaped = true;
                if (g->btnBomb) g->btnBomb->setEnabled(false);
                if (g->btnXuLi) g->btnXuLi->setEnabled(false);
                if (g->btnArmour) g->btnArmour->setEnabled(false);
            }
            setPosition(p);
            // Keeps move() working from the position just set, as it would otherwise put a
            // per-frame boss back on its old path.
            curPos = p;
            STOP = true;
            PL_WD = true;
            for (paotongSprite* t : g->paotongList) t->setVisible(false);
        }
    }

    // 3. Per-frame movers.
    const EnemyKind* k = enemyKind(kind);
    if (state != 4 && k && k->program == Program::PerFrame) move();

    // 4. Hit flash; the turrets it sits on feel it too.
    if (state == 3) {
        setColor({255, 0, 0});
        // The delay is shorter than a frame at 60 per second, so the red tint is brief. If the
        // state has become 4 by the time the call arrives, start_move removes the enemy instead of
        // restoring it.
        runAction(eng::DelayedCall::create(0.002f, [this](eng::Node*) { start_move(); }));
        hitTurrets(false);
    }

    // 5. Destroyed: its turrets go with it; bosses are removed by the collision pass.
    if (state == 4) {
        hitTurrets(true);
        // Removal goes through an action rather than a direct call because _remove cleans up the
        // node, including the scheduled callback that is still running here.
        if (!isBossKind(kind)) runAction(eng::DelayedCall::create(0, [this](eng::Node*) { start_move(); }));
    }

    // 6. Off the map.
    if (!leavesMapFreely(kind)) {
        const Vec2 p = getPosition();
        // Only the Y test needs the map offset: at map Y 700 with the map at -1000 the enemy is at
        // -300 on the screen and counts as gone. There is no upper limit, so enemies may wait
        // above the screen. State 4 set here is acted on by step 5 in the next frame.
        if (p.y + mapYOf(g) < -200 || p.x >= 1500 || p.x < -200) state = 4;
    }
}

void enemySprite::start_move() {
    if (state == 4) {
        _remove();
        return;
    }
    setColor(eng::kWhite);
    state = 0;
}

// The retain and the closing autorelease hold the enemy alive through the whole method, since
// leaving the parent and the enemy list can drop its last other references. Without a parent,
// cleanup() is called directly so that actions and the schedule still stop.
void enemySprite::_remove() {
    state = 4;
    retain();
    delete_bowen();
    GameLayer* g = battle();
    if (getParent()) removeFromParentAndCleanup(true);
    else cleanup();
    if (g) g->enemyList.eraseObject(this);
    autorelease();
}
