// Special weapons: homing missiles, lightning beams and lasers.
#include "battle/MainRoleBullet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "battle/GameLayer.h"
#include "engine/actions/Action.h"
#include "engine/assets/Animation.h"
#include "engine/assets/SpriteFrameCache.h"
#include "enemies/enemySprite.h"
#include "enemies/paotongSprite.h"
#include "engine/core/StableMath.h"
#include "shell/GameSound.h"
#include "shell/Globals.h"

using eng::Vec2;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A node's position is in its parent's space, so the parent does the conversion. Without a parent
// the position is taken as it is.
Vec2 worldPos(const eng::Node* n) {
    const eng::Node* p = n->getParent();
    return p ? p->convertToWorldSpace(n->getPosition()) : n->getPosition();
}

// worldPos of many nodes that mostly share a parent (the enemies on their batch): the
// parent's world transform is worked out once and reused while the parent stays the same.
// Only for a stretch of code in which no node moves.
class WorldPositions {
public:
    Vec2 of(const eng::Node* n) {
        const eng::Node* p = n->getParent();
        if (!p) return n->getPosition();
        // The cache holds one parent, compared by pointer. Nodes that alternate between parents
        // still get right answers but rebuild the transform each time.
        if (p != parent_) {
            parent_ = p;
            toWorld_ = p->nodeToWorldTransform();
        }
        return toWorld_.apply(n->getPosition());
    }
private:
    const eng::Node* parent_ = nullptr;
    eng::Affine toWorld_;
};

// Bearing in degrees, 0 up, clockwise positive, 0..360.
float bearing(Vec2 from, Vec2 to) {
    // Passing dx before dy makes 0 point up and angles grow clockwise. A target straight right
    // gives 90; one straight left gives -90, lifted to 270 below.
    double b = eng::stable::atan2(static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y)) * 180.0 / kPi;
    if (b < 0) b += 360.0;
    return static_cast<float>(b);
}

// fmod keeps the sign of its input, so -390 gives -30 and needs one more turn to become 330.
float reduce360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    return r;
}

// Each offset runs from -range to range - 1: a range of 50 gives -50..49. The range must be above
// 0 because it is used as a divisor. Two named draws fix the order, x before y, which function
// arguments would not.
Vec2 within(Vec2 p, int range) {
    long rx = lrand48(), ry = lrand48();
    return p + Vec2(static_cast<float>(rx % (2 * range)) - range, static_cast<float>(ry % (2 * range)) - range);
}

// The frame printf(fmt, n) names; the cache is asked only when n changes.
eng::SpriteFrame* cycledFrame(CycledFrame& c, const char* fmt, int n) {
    // The callers ask for 1..3 and number starts at 0, so the first call looks the frame up. A
    // miss is kept as null and not retried until n changes.
    if (n != c.number) {
        char name[32];
        std::snprintf(name, sizeof name, fmt, n);
        c.number = n;
        c.frame = eng::SpriteFrameCache::instance().findFrame(name);
    }
    return c.frame;
}

// Shows frame `f` on `s` cut to the bottom `len` points (the beam grows from its base).
void showCut(eng::Sprite* s, eng::SpriteFrame* f, float len) {
    if (!f) return;
    s->setDisplayFrame(f);
    const eng::Rect r = f->getRect();
    // A frame no taller than len is shown whole. A rotated frame is stretched instead of cut: 400
    // points over a height of 800 gives a scale of 0.5.
    if (len >= r.size.height || f->isRotated()) {
        if (f->isRotated()) s->setScaleY(len / r.size.height);
        return;
    }
    // Keeps at least one point of the picture when the target sits on the beam's base.
    if (len < 1) len = 1;
    s->setScaleY(1);
    // Texture rows count downward, so skipping the top height - len rows keeps the bottom part.
    // For height 800 and len 300 the cut starts 500 rows down.
    s->setTextureRect(eng::Rect(r.origin.x, r.origin.y + (r.size.height - len), r.size.width, len));
}

// Every turret whose world box meets `box` loses one hit point (0: destroyed).
void hurtTurrets(GameLayer* g, const eng::Rect& box) {
    for (std::size_t i = 0; i < g->paotongList.size(); ++i) {
        paotongSprite* t = g->paotongList[i];
        // State 4 marks a destroyed turret; skipping it keeps the sound and effect from playing
        // again. State 3 below marks a hit that it survived.
        if (t->state == 4 || !t->worldBox().intersectsRect(box)) continue;
        t->hp -= 1;
        if (t->hp <= 0) {
            t->state = 4;
            GameSound::PlayEddects(2);
            g->create_tx(1, t->getPosition());
        } else {
            t->state = 3;
        }
    }
}

// The enemy has no hit points left after a beam or laser tick.
void finishBySpecial(GameLayer* g, enemySprite* e, bool bossHeals) {
    // With bossHeals the enemy is set back to 2 hit points and stays in play, with no kill counted
    // and no coin.
    if (bossHeals) {
        e->hp = 2;
        e->state = 3;
        return;
    }
    const eng::Rect ebox = e->worldBox();
    // Turrets touching the dying enemy go with it, whatever hit points they have left.
    for (std::size_t i = 0; i < g->paotongList.size(); ++i) {
        paotongSprite* t = g->paotongList[i];
        if (t->state == 4 || !t->worldBox().intersectsRect(ebox)) continue;
        t->state = 4;
        GameSound::PlayEddects(2);
        g->create_tx(1, t->getPosition());
    }
    GameSound::PlayEddects(2);
    e->state = 4;
    g->killCount += 1;
    g->AddJianDiLv();
    Vec2 p = e->getPosition();
    g->create_jinbi(3, p, within(p, 50));
    for (int i = 0; i < 6; ++i) g->create_tx(6, within(p, 100));
}

// Both ends count: first 1 and last 2 with "jiguanh0%d.png" name jiguanh01.png and jiguanh02.png.
eng::Animation* framesAnimation(const char* fmt, int first, int last, float delay) {
    auto* a = eng::Animation::create();
    for (int n = first; n <= last; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, fmt, n);
        a->addSpriteFrameWithName(name);
    }
    a->setDelayPerUnit(delay);
    return a;
}

} // namespace

namespace specialhit {
bool isBossKind(int kind) {
    switch (kind) {
    case 12: case 16: case 17: case 20: case 25: case 29: case 32: case 34: case 36: return true;
    default: return false;
    }
}
} // namespace specialhit

MainRoleBullet::~MainRoleBullet() = default;

// ============================================================================
// homing missile
// ============================================================================

MainRoleBullet2::~MainRoleBullet2() = default;

// Builds the missile and hands it to the battle layer and missileList, so the caller has nothing
// to attach. It returns null without a game or a picture. The missile starts turned outward, and
// missileUpdate swings it back before any search begins.
MainRoleBullet2* MainRoleBullet2::create(GameLayer* game, Vec2 p, float heading, float speed, int pairIndex,
                                         bool sideFlag) {
    auto* m = new MainRoleBullet2();
    if (!game || !m->initWithSpriteFrameName("danmu01.png")) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    m->game = game;
    m->speed = speed;
    m->sideDrift = speed * eng::stable::tan(heading * static_cast<float>(kPi) / 180.0f);
    m->sideFlag = sideFlag;
    // The anchor is the middle of the top edge, so the position is the nose and the picture turns
    // about it.
    m->setAnchorPoint(Vec2(0.5f, 1));
    m->setPosition(p);
    // Pair 0 starts 30 degrees off, pair 1 starts 60 off. The turn step has the opposite sign to
    // the start angle, so the swing leads back to 0.
    float fan = 30.0f * static_cast<float>(pairIndex + 1);
    if (sideFlag) {
        m->turnStep = 6;
        m->setRotation(-fan);
    } else {
        m->turnStep = -6;
        m->setRotation(fan);
    }
    // An empty child at the local origin, the corner behind the nose. missileUpdate compares its
    // distance to the aim point with that of the nose.
    m->tail = eng::Sprite::create();
    m->tail->setPosition(0, 0);
    m->addChild(m->tail);
    m->trail = eng::MotionStreak::create(0.5f, 1, 15, eng::Color3B{0, 255, 0}, "bullet.png");
    // The trail hangs on trailNode and not on the missile, so it must be moved in missileUpdate
    // and removed separately.
    if (m->trail && game->trailNode) {
        game->trailNode->addChild(m->trail);
        m->trail->setPosition(m->convertToWorldSpace(Vec2(5, 32)));
    }
    game->addChild(m, 10);
    game->missileList.pushBack(m);
    m->schedule("missileUpdate", [m](float dt) { m->missileUpdate(dt); });
    return m;
}

void MainRoleBullet2::removeTrail() {
    if (trail) {
        trail->removeFromParent();
        trail = nullptr;
    }
}

// The retain keeps the missile alive while its parent and missileList let go of it; without it the
// object could be freed before the last steps here.
void MainRoleBullet2::removeMissile() {
    retain();
    removeTrail();
    unscheduleAllSelectors();
    target.reset();
    if (getParent()) removeFromParent();
    if (game) game->missileList.eraseObject(this);
    release();
}

void MainRoleBullet2::missileUpdate(float) {
    // Taken before any steering, so a turn made in this update bends the path from the next one
    // on.
    const float rad = getRotation() * static_cast<float>(kPi) / 180.0f;
    // steering toward the aim point: keep turning until the nose points at it
    if (steering && hasAim) {
        Vec2 me = worldPos(this);
        Vec2 tailW = tail->convertToWorldSpace(Vec2(0, 0));
        // The tail is farther from the aim point than the nose by most when the missile heads
        // nearly straight at it. A gap under 32 means it is still off course, so it turns another
        // 6 degrees.
        if (lastAim.distance(tailW) - lastAim.distance(me) < 32) setRotation(getRotation() + curTurn);
    }
    setPosition(getPositionX() + speed * eng::stable::sin(rad), getPositionY() + speed * eng::stable::cos(rad));
    if (trail) trail->setPosition(convertToWorldSpace(Vec2(5, 32)));
    const Vec2 p = getPosition();
    // The limits lie well outside the 480 x 800 field, so a missile may leave the view and curve
    // back.
    if (p.y < -500 || p.y > 1500 || p.x < -500 || p.x > 1360) {
        // Nothing may touch the missile after this call, as it may have been freed; hence the
        // return.
        removeMissile();
        return;
    }
    if (turningOut) {
        float r = getRotation();
        // Start angles are multiples of 30 and the step is 6, so -30 reaches 0 after five turns. A
        // start such as -33 would go from -3 to 3, step over this window and keep turning.
        if (r > -2 && r < 2) {
            turningOut = false;
            schedule("searchTarget", [this](float dt) { searchTarget(dt); }, 0.1f);
        } else {
            setRotation(r + turnStep);
        }
    }
}

void MainRoleBullet2::searchTarget(float) {
    if (!game) return;
    // A target is kept while it stays in enemyList, even if another enemy comes closer. The held
    // reference keeps the pointer usable for this test after the enemy has left the list.
    if (target && game->enemyList.contains(target.get())) return;
    target.reset();
    const Vec2 me = getPosition();
    const Vec2 mapPos = game->mapNode ? game->mapNode->getPosition() : Vec2();
    enemySprite* best = nullptr;
    // This is also the search range: an enemy 3000 or more points away is not chosen.
    float bestDist = 3000;
    for (enemySprite* e : game->enemyList) {
        if (e->state == 4) continue;
        // Enemy positions are relative to the map, so the map's own position is added to compare
        // them with the missile on the battle layer.
        float d = (e->getPosition() + mapPos).distance(me);
        if (d < bestDist) {
            bestDist = d;
            best = e;
        }
    }
    if (best) {
        target = best;
        // The timer may still be running from an earlier target, so it is added just when missing.
        if (!isScheduled("aim")) schedule("aim", [this](float dt) { aim(dt); }, 0.2f);
        return;
    }
    // Nothing to chase: fly straight on.
    unschedule("aim");
    // Without clearing these, missileUpdate would go on turning toward the last point of an enemy
    // that is gone.
    steering = false;
    hasAim = false;
    setPositionY(getPositionY() + 10);
}

// Chooses the aim point and the turning direction every 0.2 s; the turning itself happens in
// missileUpdate.
void MainRoleBullet2::aim(float) {
    if (!game || !target || !game->enemyList.contains(target.get())) return;
    const Vec2 mapPos = game->mapNode ? game->mapNode->getPosition() : Vec2();
    const eng::Size ts = target->getContentSize();
    const Vec2 tpos = target->getPosition() + mapPos;
    Vec2 a = tpos + Vec2(0, ts.height / 2);
    const Vec2 me = getPosition();
    // From more than 60 points aside the aim moves to the target's far side. A target at x 300, 80
    // wide, seen from x 200 is aimed at x 340.
    if (tpos.x - me.x > 60) a.x += ts.width / 2;
    else if (me.x - tpos.x > 60) a.x -= ts.width / 2;
    // While the aim point stands still the chosen direction is kept, so the missile does not
    // change its mind in mid-turn.
    if (hasAim && a == lastAim) return;
    lastAim = a;
    hasAim = true;
    steering = true;
    // Folds the rotation into -180..180, with -180 itself becoming 180: 270 becomes -90. The
    // difference below relies on this range.
    float r = std::fmod(getRotation(), 360.0f);
    if (r <= -180) r += 360;
    if (r > 180) r -= 360;
    setRotation(r);
    // bearing of the aim point from atan(|dx| / |dy|) and the quadrant
    const double dx = a.x - me.x, dy = a.y - me.y;
    // Level with the aim point the division would be by zero, so 90 is set directly.
    double base = (dy == 0) ? 90.0 : eng::stable::atan(std::fabs(dx) / std::fabs(dy)) * 180.0 / kPi;
    double b;
    // The signs of dx and dy place the base angle in its quadrant: with dx -10 and dy -10 the base
    // is 45 and the bearing -135.
    if (dx >= 0 && dy >= 0) b = base;
    else if (dx >= 0) b = 180.0 - base;
    else if (dy >= 0) b = -base;
    else b = -(180.0 - base);
    // Folding the difference picks the shorter way round. Bearing -135 against rotation 170 gives
    // -305, folded to 55, so the missile turns clockwise.
    double diff = b - r;
    while (diff > 180) diff -= 360;
    while (diff <= -180) diff += 360;
    curTurn = diff >= 0 ? 6.0f : -6.0f;
}

// ============================================================================
// lightning beam
// ============================================================================

MainRoleBullet4::~MainRoleBullet4() = default;

// The beam is not attached to a node here; the caller does that. It removes itself after 2 s, and
// damage runs on its own 0.1 s timer apart from the drawing.
MainRoleBullet4* MainRoleBullet4::create(GameLayer* game, Vec2 p, float heading, int strength) {
    auto* b = new MainRoleBullet4();
    if (!game || !b->initWithSpriteFrameName("txdz1.png")) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    b->game = game;
    b->strength = strength;
    b->setAnchorPoint(Vec2(0.5f, 0));
    b->setPosition(p);
    b->setRotation(heading);
    // Strength 3 sweeps clockwise by 6 degrees per update. Strength 4 closes slowly toward
    // straight up from either side: below 180 the angle falls, otherwise it rises. The others hold
    // their heading.
    if (strength == 3) b->turnRate = 6;
    else if (strength == 4) b->turnRate = heading < 180 ? -1.0f : 1.0f;
    else b->turnRate = 0;
    b->turning = b->turnRate != 0;
    b->schedule("beamUpdate", [b](float dt) { b->beamUpdate(dt); });
    b->schedule("beamDamage", [b](float dt) { b->beamDamage(dt); }, 0.1f);
    b->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::RemoveSelf::create(true)));
    return b;
}

void MainRoleBullet4::unlock() {
    locked.reset();
}

// Each update first drops a lock that no longer holds, then sweeps and searches if there is none,
// and last bends the beam to the locked enemy. A lock found in this update therefore shows at
// once.
void MainRoleBullet4::beamUpdate(float) {
    if (!game) return;
    frameCount += 1;
    // The picture changes every 6 updates and cycles through 1, 2 and 3: count 6 gives 2, count 18
    // gives 1 again.
    eng::SpriteFrame* frame = cycledFrame(picture, "txdz%d.png", (frameCount / 6) % 3 + 1);
    const Vec2 origin = worldPos(this);
    const float parentRot = getParent() ? getParent()->getRotation() : 0;
    if (locked && locked->hp <= 0) unlock();
    // An enemy can leave the list with hit points left, which the test above does not catch.
    if (locked && !game->enemyList.contains(locked.get())) unlock();
    if (!locked) {
        showCut(this, frame, 800);
        if (turning) {
            float r = getRotation() + turnRate;
            setRotation(r);
            // The sweep ends near straight up: at 6 degrees a step, 348 goes to 354 and stops.
            if ((turnRate > 0 && r > 350) || (turnRate < 0 && r < 10)) turning = false;
        }
        // bearing works in world terms, so the parent's rotation is added before the two are
        // compared.
        const float rot = reduce360(getRotation() + parentRot);
        WorldPositions world;
        // The first enemy in list order that passes the tests is locked, not the nearest.
        for (enemySprite* e : game->enemyList) {
            if (e->state == 4 || e->hp <= 0) continue;
            Vec2 w = world.of(e);
            if (!(w.x > 0 && w.x < 480 && w.y > 0 && w.y < 800)) continue;
            float b = bearing(origin, w);
            // Strength 5 takes enemies within 5 degrees of straight up; 3 and 4 take those within
            // 10 degrees of the beam. The remaining strengths lock any living enemy on the field.
            if (strength == 5 && !(b < 5 || b > 355)) continue;
            if (strength == 3 || strength == 4) {
                float d = std::fabs(b - rot);
                // Measures across the 0/360 seam: bearing 355 against rotation 3 differs by 352,
                // which becomes 8 and passes.
                if (d > 180) d = 360 - d;
                if (!(d < 10)) continue;
            }
            locked = e;
            break;
        }
    }
    if (locked) {
        Vec2 w = locked->getPosition() + (game->mapNode ? game->mapNode->getPosition() : Vec2());
        // The bearing is in world terms but the rotation is relative to the parent, so the
        // parent's share is taken off.
        setRotation(bearing(origin, w) - parentRot);
        showCut(this, frame, origin.distance(w));
        if (frameCount % 6 == 0) game->create_pentx(8, w);
    }
}

void MainRoleBullet4::beamDamage(float) {
    // The enemy may have died or left since the last beamUpdate, so the lock is tested again here.
    if (!game || !locked || locked->hp <= 0 || !game->enemyList.contains(locked.get())) return;
    enemySprite* e = locked.get();
    const bool boss = specialhit::isBossKind(e->kind);
    // Until the countdown shows, a boss holds the beam but loses nothing.
    if (boss && !game->bossTimerShown) return;
    float dmg = 1;
    // Strength 3 takes 10 from an ordinary enemy and 2 from a boss; the others take 1 from either.
    if (strength == 3) dmg = boss ? 2.0f : 10.0f;
    e->hp -= dmg;
    if (e->hp > 0) {
        e->state = 3;
        hurtTurrets(game, worldBox());
        return;
    }
    finishBySpecial(game, e, boss);
    // A boss was set back to 2 hit points and stays locked, so the next tick goes on hitting it.
    if (!boss) unlock();
}

// ============================================================================
// laser
// ============================================================================

MainRoleBullet5::~MainRoleBullet5() = default;

// Puts the laser in laserList, but leaves it to the caller to attach it to a parent; p is in that
// parent's space.
MainRoleBullet5* MainRoleBullet5::create(GameLayer* game, Vec2 p, int kind, float sway) {
    auto* l = new MainRoleBullet5();
    if (!game || !l->initWithSpriteFrameName("jiguanh1.png")) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    l->game = game;
    l->kind = kind;
    l->swayAmp = sway;
    l->swayDir = kind == 1 ? -1 : 1;
    l->startPoint = p;
    l->setAnchorPoint(Vec2(0.5f, 0));
    l->setPosition(p);
    // Builds a fresh action on each call, because the glow and the laser each need an instance of
    // their own. Both have the same timing, so they fade together.
    auto blink = [] {
        return eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeTo::create(0.1f, 0),
                                                                eng::DelayTime::create(0.25f),
                                                                eng::FadeTo::create(0.1f, 255)));
    };
    l->glow = eng::Sprite::createWithSpriteFrameName("jiguanh01.png");
    if (l->glow) {
        l->glow->setPosition(l->getContentSize().width / 2, 0);
        eng::Animation* ga = framesAnimation("jiguanh0%d.png", 1, 2, 0.1f);
        if (!ga->frames().empty()) l->glow->runAction(eng::RepeatForever::create(eng::Animate::create(ga)));
        l->glow->runAction(blink());
        l->addChild(l->glow);
    }
    l->runAction(blink());
    l->schedule("flip", [l](float) { l->flipState = !l->flipState; l->setFlipY(l->flipState); }, 0.1f);
    l->schedule("laserUpdate", [l](float dt) { l->laserUpdate(dt); });
    game->laserList.pushBack(l);
    return l;
}

void MainRoleBullet5::removeLaser() {
    // Holds the laser through the steps below, since leaving the parent may drop another reference
    // to it.
    retain();
    unscheduleAllSelectors();
    target.reset();
    if (getParent()) removeFromParent();
    release();
}

void MainRoleBullet5::laserUpdate(float) {
    if (!game || !game->plane) return;
    frameCount += 1;
    eng::SpriteFrame* frame = cycledFrame(picture, "jiguanh%d.png", (frameCount / 6) % 3 + 1);
    // sway
    if (kind != 2) {
        // Moves one point per update and turns after passing the limit: a sway of 10 turns at 11
        // points from the start.
        float x = getPositionX() + static_cast<float>(swayDir);
        setPositionX(x);
        if (swayDir > 0 && x > startPoint.x + swayAmp) swayDir = -1;
        else if (swayDir < 0 && x < startPoint.x - swayAmp) swayDir = 1;
    }
    // the nearest enemy above the plane in the laser's full-length path
    showCut(this, frame, 800);
    // Taken while the laser is shown at full length. The box of last update's cut laser would miss
    // enemies beyond the cut.
    const eng::Rect full = worldBox();
    const Vec2 base = worldPos(this);
    const float planeY = game->plane->getPositionY();
    enemySprite* best = nullptr;
    float bestDist = 3000;
    WorldPositions world;
    for (enemySprite* e : game->enemyList) {
        if (e->state == 4 || e->hp <= 0) continue;
        Vec2 w = world.of(e);
        if (!(w.y > planeY)) continue;
        const eng::Rect eb = e->worldBox();
        if (!eb.intersectsRect(full)) continue;
        // Distance is measured to the middle of the enemy's lower edge, so the cut laser ends
        // where the enemy begins.
        Vec2 bottom(eb.getMidX(), eb.getMinY());
        float d = bottom.distance(base);
        if (d < bestDist) {
            bestDist = d;
            best = e;
        }
    }
    // The target is chosen anew in each update, with no lock as the beam has, so a nearer enemy
    // takes over at once.
    target = best;
    if (!best) return;
    // Counts just the updates with an enemy in the path, so the spark comes on every sixth of
    // those.
    meetCount += 1;
    showCut(this, frame, bestDist);
    if (meetCount % 6 == 0) game->create_pentx(8, base + Vec2(0, bestDist));
    const bool boss = specialhit::isBossKind(best->kind);
    // A boss cuts the laser and draws sparks even before the countdown, but keeps its hit points.
    if (boss && !game->bossTimerShown) return;
    best->hp -= 1;
    if (best->hp > 0) {
        best->state = 3;
        // The laser is cut by now, so its box no longer reaches turrets beyond the enemy.
        hurtTurrets(game, worldBox());
        return;
    }
    // Kind 17 is the one boss a laser can finish; beamDamage has no such exception.
    finishBySpecial(game, best, boss && best->kind != 17);
}
