// Overlap tests between battle objects. Objects on the map are taken to screen
// coordinates (plus the map node's position) when the other object lives on the layer.
#include <cmath>

#include "battle/GameLayer.h"
#include "enemies/EnemyCatalogue.h"
#include "enemies/enemySprite.h"
#include "shell/Global.h"

using eng::Vec2;

namespace {

struct Box {
    Vec2 c;     // centre
    float hw;   // scaled half width
    float hh;   // scaled half height
};

// Measures the node's content size under its own scale. Rotation is ignored, so a turned sprite
// keeps its upright box, and fabs keeps the sizes positive when a negative scale mirrors it. With
// toScreen set but no layer or map node, the position stays in map coordinates.
Box boxOf(const eng::Node* n, bool toScreen) {
    Box b;
    b.c = n->getPosition();
    if (toScreen) {
        GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
        if (g && g->mapNode) b.c += g->mapNode->getPosition();
    }
    b.hw = std::fabs(n->getScaleX()) * n->getContentSize().width / 2;
    b.hh = std::fabs(n->getScaleY()) * n->getContentSize().height / 2;
    return b;
}

// The margin loosens one axis at a time, so the corners are not widened. With hx 30, hy 20 and
// margin 5, a distance of 33 by 10 is a hit, while 33 by 23 is a miss. The comparisons are strict:
// boxes that just touch do not overlap.
bool overlaps(Vec2 a, Vec2 b, float hx, float hy, float margin) {
    const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    return (dx < hx + margin && dy < hy) || (dy < hy + margin && dx < hx);
}

// Bosses are hit only nearer their middle by bullets and the bomb.
void shrinkForBoss(const enemySprite* e, float& hx, float& hy) {
    if (!enemies::isBossKind(e->kind)) return;
    // A quarter of the full width is half of the half width, and a sixth of the height is a third
    // of the half height. A 400 by 300 boss at scale 1 therefore counts 100 by 100 here instead of
    // 200 by 150.
    hx -= std::fabs(e->getScaleX()) * e->getContentSize().width / 4;
    hy -= std::fabs(e->getScaleY()) * e->getContentSize().height / 6;
}

} // namespace

enemySprite::HitBox enemySprite::bulletHitBox(eng::Node* bullet) {
    const Box a = boxOf(bullet, false);
    return HitBox{a.c, a.hw, a.hh};
}

// The box keeps its full size even for a boss; the amounts to take off travel beside it in shrinkX
// and shrinkY, and are set only when boss is true. They use the same fractions as shrinkForBoss,
// so change both together.
enemySprite::EnemyHitBox enemySprite::enemyHitBox(enemySprite* enemy) {
    const Box b = boxOf(enemy, true);
    EnemyHitBox r;
    r.box = HitBox{b.c, b.hw, b.hh};
    r.boss = enemies::isBossKind(enemy->kind);
    if (r.boss) {
        r.shrinkX = std::fabs(enemy->getScaleX()) * enemy->getContentSize().width / 4;
        r.shrinkY = std::fabs(enemy->getScaleY()) * enemy->getContentSize().height / 6;
    }
    return r;
}

bool enemySprite::EvadeRect_pzd(eng::Node* bullet, enemySprite* enemy, float margin) {
    return overlapsPzd(bulletHitBox(bullet), enemyHitBox(enemy), margin);
}

// Neither position is converted, so bomb and enemy must share one coordinate space.
bool enemySprite::EvadeRect_pdz(eng::Node* bomb, enemySprite* enemy, float margin) {
    const Box a = boxOf(bomb, false), b = boxOf(enemy, false);
    float hx = a.hw + b.hw, hy = a.hh + b.hh;
    shrinkForBoss(enemy, hx, hy);
    return overlaps(a.c, b.c, hx, hy, margin);
}

bool enemySprite::EvadeRect_pl(eng::Node* plane, enemySprite* enemy, float margin) {
    const Box b = boxOf(enemy, true);
    const float sx = std::fabs(plane->getScaleX()), sy = std::fabs(plane->getScaleY());
    const float w = plane->getContentSize().width, h = plane->getContentSize().height;
    // A quarter of the plane, centred a little right of and below its middle.
    const Vec2 c = plane->getPosition() + Vec2(w / 4, -w / 4);
    // A quarter of the width used as a half width gives a box half as wide and half as tall as the
    // plane: 100 points across at scale 1 counts as 25 to each side.
    return overlaps(c, b.c, sx * w / 4 + b.hw, sy * h / 4 + b.hh, margin);
}

bool enemySprite::EvadeRect_pl_nzd(eng::Node* plane, eng::Node* bullet, float margin) {
    const Box b = boxOf(bullet, true);
    const float sx = std::fabs(plane->getScaleX()), sy = std::fabs(plane->getScaleY());
    const float w = plane->getContentSize().width, h = plane->getContentSize().height;
    return overlaps(plane->getPosition(), b.c, sx * w / 4 + b.hw, sy * h / 4 + b.hh, margin);
}

bool enemySprite::EvadeRect_pl_dj(eng::Node* plane, eng::Node* item, float margin) {
    const Box a = boxOf(plane, false), b = boxOf(item, true);
    return overlaps(a.c, b.c, a.hw + b.hw, a.hh + b.hh, margin);
}

bool enemySprite::EvadeRect_zuizhong_n(eng::Node* missile, enemySprite* enemy, float margin) {
    // Both in world space: the missile flies on the layer, the enemy on the map.
    Box a = boxOf(missile, false), b = boxOf(enemy, false);
    // A node's position is expressed in its parent's space, so the parent has to convert it.
    // Without a parent the raw position is used. The half sizes still carry only the node's own
    // scale.
    if (missile->getParent()) a.c = missile->getParent()->convertToWorldSpace(a.c);
    if (enemy->getParent()) b.c = enemy->getParent()->convertToWorldSpace(b.c);
    return overlaps(a.c, b.c, a.hw + b.hw, a.hh + b.hh, margin);
}

bool enemySprite::EvadeRect_paoTong(eng::Node* turret, enemySprite* enemy, float margin) {
    const Box a = boxOf(turret, false), b = boxOf(enemy, false);
    return overlaps(a.c, b.c, a.hw + b.hw, a.hh + b.hh, margin);
}

// Here extra enlarges both axes at once, corners included, unlike the margin of the other tests.
// That is why the margin passed on is 0.
bool enemySprite::EvadeRect_pzd_paoTong(eng::Node* bullet, eng::Node* turret, int extra) {
    const Box a = boxOf(bullet, false), b = boxOf(turret, true);
    return overlaps(a.c, b.c, a.hw + b.hw + extra, a.hh + b.hh + extra, 0);
}

bool enemySprite::EvadeRect_pdz_paoTong(eng::Node* bomb, eng::Node* turret, int extra) {
    const Box a = boxOf(bomb, false), b = boxOf(turret, false);
    return overlaps(a.c, b.c, a.hw + b.hw + extra, a.hh + b.hh + extra, 0);
}

bool enemySprite::EvadeRect_pdz_nzd(eng::Node* bomb, eng::Node* bullet, float margin) {
    const Box a = boxOf(bomb, false), b = boxOf(bullet, false);
    return overlaps(a.c, b.c, a.hw + b.hw, a.hh + b.hh, margin);
}
