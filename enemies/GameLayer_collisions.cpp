// The collision passes of the battle frame step, the rewards of destroyed enemies and
// the kill-ratio bar.
//
// Every pass walks its lists by index and re-reads their sizes, so an object taken out
// of a list during the pass is neither skipped over nor visited twice, and a list only
// ever releases an object after the pass has finished with it (objects leaving a list
// are kept alive until the end of the frame).
//
// A destroyed enemy or turret (state 4) stays listed for a frame or two until its own
// update takes it away. The passes leave it alone meanwhile: it neither takes more
// damage nor pays out or counts on the kill-ratio bar a second time, bullets and
// missiles fly on past it, and its wreck does not hurt the plane.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/GameLayer.h"
#include "battle/MainRoleBullet.h"
#include "battle/penSprite.h"
#include "battle/pzdSprite.h"
#include "enemies/EnemyCatalogue.h"
#include "enemies/enemySprite.h"
#include "enemies/nzdSprite.h"
#include "enemies/paotongSprite.h"
#include "enemies/txSprite.h"
#include "shell/GameSound.h"
#include "shell/Globals.h"

using eng::Vec2;
using namespace enemies;

namespace {

enum class Cause { Gun, Bomb };

Vec2 within(Vec2 p, int r) {
    const float ox = static_cast<float>(lrand48() % (2 * r) - r);
    const float oy = static_cast<float>(lrand48() % (2 * r) - r);
    return p + Vec2(ox, oy);
}

void debris(GameLayer* g, Vec2 p, int r) {
    for (int i = 0; i < 6; ++i) g->create_tx(6, within(p, r));
}

// The armour / bomb / nothing choice, when the stage's quotas allow.
void maybeItem(GameLayer* g, Vec2 p) {
    const int pick = static_cast<int>(lrand48() % 3);
    const int stage = (LEVEL >= 1 && LEVEL <= 9) ? LEVEL : 1;
    if (pick == 0 && g->dropCount < dj_count[stage - 1]) g->create_pentx(3, p);
    if (pick == 1 && g->bombDropCount < dj_count[stage + 8]) g->create_pentx(4, p);
}

// Item chances of the medium and large classes.
void itemsMedium(GameLayer* g, Vec2 p) {
    if (lrand48() % 66 == 8) g->create_pentx(20, p);
    if (lrand48() % 20 == 6) maybeItem(g, p);
}

// Turrets riding a destroyed boat or tank go with it.
void destroyRiders(GameLayer* g, enemySprite* e) {
    if (!((e->kind >= 3 && e->kind <= 8) || e->kind == 15)) return;
    for (std::size_t i = 0; i < g->paotongList.size(); ++i) {
        paotongSprite* t = g->paotongList[i];
        if (t->state == 4 || !enemySprite::EvadeRect_paoTong(t, e, 0)) continue;
        t->state = 4;
        GameSound::PlayEddects(2);
    }
}

void removeBossBar(enemySprite* e) {
    if (e->hpBar && e->hpBarBatch) e->hpBarBatch->removeChild(e->hpBar, true);
    e->hpBar = nullptr;
    if (e->hpBarBatch && e->hpBarBatch->getParent()) e->hpBarBatch->removeFromParentAndCleanup(true);
    e->hpBarBatch = nullptr;
}

// An enemy with no hit points left, destroyed by the main gun or the bomb.
void destroyEnemy(GameLayer* g, enemySprite* e, Cause cause) {
    const EnemyKind* k = enemyKind(e->kind);
    if (!k) return;
    const Vec2 p = e->getPosition();
    g->killCount += 1;
    destroyRiders(g, e);
    switch (k->reward) {
    case Reward::Small:
        debris(g, p, 50);
        g->create_tx(2, p);
        g->create_jinbi(1, p, p);
        GameSound::PlayEddects(2);
        if (cause == Cause::Bomb ? (lrand48() % 88 == 6) : (lrand48() % 76 == 6)) g->create_pentx(20, p);
        if (lrand48() % 100 == 66) maybeItem(g, p);
        break;
    case Reward::Medium:
        debris(g, p, 100);
        g->create_tx(3, p);
        for (int i = 0; i < 3; ++i) g->create_jinbi(2, p, within(p, 50));
        GameSound::PlayEddects(3);
        itemsMedium(g, p);
        break;
    case Reward::Large5:
        GameSound::PlayEddects(3);
        [[fallthrough]];
    case Reward::Large:
        GameSound::PlayEddects(4);
        debris(g, p, 100);
        g->create_tx(4, p);
        for (int i = 0; i < 5; ++i) g->create_jinbi(3, p, within(p, 50));
        itemsMedium(g, p);
        break;
    case Reward::Warship:
        itemsMedium(g, p);
        g->bonusPoint = p;
        g->create_tx(11, p);
        g->schedule("create_tx2", [g](float dt) { g->create_tx2(dt); });
        break;
    case Reward::Boss:
        g->Delete_ALL_PAOTONG();
        g->bonusPoint = p;
        g->create_tx(10, p);
        g->schedule("create_tx2", [g](float dt) { g->create_tx2(dt); });
        e->state = 4;
        e->retain();
        removeBossBar(e);
        if (g->enemyBatch) g->enemyBatch->removeChild(e, true);
        g->enemyList.eraseObject(e);
        e->autorelease();
        g->AddJianDiLv1();
        return;
    case Reward::Wreck40:
        if (cause == Cause::Bomb) {
            g->create_pentx(3, p);
            g->bonusPoint = p; // the bonus bursts go off around the wreck
            g->create_tx(40, p);
            g->schedule("create_tx2", [g](float dt) { g->create_tx2(dt); });
            e->state = 4;
            return;
        }
        break;
    }
    e->state = 4;
    g->AddJianDiLv();
}

// A turret losing one hit point to the gun or the bomb.
void hurtTurret(GameLayer* g, paotongSprite* t, bool flash) {
    t->hp -= 1;
    if (t->hp <= 0) {
        t->state = 4;
        g->create_tx(1, t->getPosition());
        GameSound::PlayEddects(2);
    } else if (flash) {
        t->state = 3;
    }
}

eng::Vec2 screenOf(GameLayer* g, eng::Node* onMap) {
    return onMap->getPosition() + (g->mapNode ? g->mapNode->getPosition() : Vec2());
}

txSprite* activeBomb(GameLayer* g, std::size_t i) {
    auto* b = dynamic_cast<txSprite*>(g->bombList[i]);
    return (b && b->effectId == 20) ? b : nullptr;
}

} // namespace

void GameLayer::isHitPL_N() {
    if (simInvincible || !plane) return;
    for (std::size_t i = 0; i < enemyList.size(); ++i) {
        enemySprite* e = enemyList[i];
        const EnemyKind* k = enemyKind(e->kind);
        if (!k || !k->hurtsByTouch || e->state == 4) continue;
        if (enemySprite::EvadeRect_pl(plane, e, 0)) PL_hit(e->getPosition());
    }
}

void GameLayer::isHitPL_NZD() {
    if (simInvincible || !plane) return;
    for (std::size_t i = 0; i < nzdList.size();) {
        nzdSprite* b = nzdList[i];
        if (!enemySprite::EvadeRect_pl_nzd(plane, b, 0)) {
            ++i;
            continue;
        }
        const Vec2 at = b->getPosition();
        create_pentx(10, screenOf(this, b));
        b->removeBullet();
        PL_hit(at);
        if (i < nzdList.size() && nzdList[i] == b) ++i; // still listed: do not look at it again
    }
}

namespace {

// Boxes of the main-gun bullets for one pass of isHitPZD_N, in pzdList's order. Nothing
// moves between two hits, so they are worked out at the start of the pass and again
// after each hit (a hit takes a bullet out and may spawn effects, debris and coins).
struct ShotBox {
    enemySprite::HitBox box;
    bool passes; // type 2 bullets fly through enemies
};

// What all the bullets that can hit span: their centres' range and their largest half
// sizes. An enemy farther from that range than any bullet could reach is skipped.
struct ShotSpan {
    bool any = false;    // some bullet can hit
    bool finite = true;  // every value is a finite number (else nothing is skipped)
    float minX = 0, maxX = 0, minY = 0, maxY = 0, maxHw = 0, maxHh = 0;
};

void loadShotBoxes(const eng::RefVector<pzdSprite>& list, std::vector<ShotBox>& out, ShotSpan& span) {
    out.clear();
    out.reserve(list.size());
    span = ShotSpan{};
    for (std::size_t j = 0; j < list.size(); ++j) {
        pzdSprite* b = list[j];
        const bool passes = b->type == 2;
        out.push_back(ShotBox{passes ? enemySprite::HitBox{} : enemySprite::bulletHitBox(b), passes});
        if (passes) continue;
        const enemySprite::HitBox& h = out.back().box;
        if (!std::isfinite(h.c.x) || !std::isfinite(h.c.y) || !std::isfinite(h.hw) || !std::isfinite(h.hh))
            span.finite = false;
        if (!span.any) {
            span.any = true;
            span.minX = span.maxX = h.c.x;
            span.minY = span.maxY = h.c.y;
            span.maxHw = h.hw;
            span.maxHh = h.hh;
            continue;
        }
        span.minX = std::min(span.minX, h.c.x);
        span.maxX = std::max(span.maxX, h.c.x);
        span.minY = std::min(span.minY, h.c.y);
        span.maxY = std::max(span.maxY, h.c.y);
        span.maxHw = std::max(span.maxHw, h.hw);
        span.maxHh = std::max(span.maxHh, h.hh);
    }
}

// False only when no bullet of the span can pass overlapsPzd(bullet, e, 0). The reach is
// summed and shrunk as in the pair test; rounding is monotonic, so a bullet's own reach
// is never larger, nor is its distance smaller than the span's edge's.
bool mayBeHit(const ShotSpan& span, const enemySprite::EnemyHitBox& e) {
    if (!span.finite) return true;
    if (!span.any) return false;
    float hx = span.maxHw + e.box.hw, hy = span.maxHh + e.box.hh;
    if (e.boss) {
        hx -= e.shrinkX;
        hy -= e.shrinkY;
    }
    const Vec2 c = e.box.c;
    if (c.x >= span.maxX && c.x - span.maxX >= hx) return false;
    if (c.x <= span.minX && span.minX - c.x >= hx) return false;
    if (c.y >= span.maxY && c.y - span.maxY >= hy) return false;
    if (c.y <= span.minY && span.minY - c.y >= hy) return false;
    return true;
}

} // namespace

void GameLayer::isHitPZD_N() {
    static std::vector<ShotBox> shots;
    ShotSpan span;
    bool shotsLoaded = false;
    for (std::size_t i = 0; i < enemyList.size();) {
        enemySprite* e = enemyList[i];
        bool removedEnemy = false;
        if (e->state == 4 || pzdList.empty()) {
            ++i;
            continue;
        }
        if (!shotsLoaded) {
            loadShotBoxes(pzdList, shots, span);
            shotsLoaded = true;
        }
        enemySprite::EnemyHitBox eb = enemySprite::enemyHitBox(e);
        if (!mayBeHit(span, eb)) {
            ++i;
            continue;
        }
        for (std::size_t j = 0; j < pzdList.size() && e->state != 4;) {
            const ShotBox& shot = shots[j];
            if (shot.passes || !enemySprite::overlapsPzd(shot.box, eb, 0)) {
                ++j;
                continue;
            }
            pzdSprite* b = pzdList[j];
            if (!isBossKind(e->kind) || bossTimerShown) {
                const int t = b->type;
                e->hp -= (t >= 1 && t <= 50) ? static_cast<float>(p_gjl[t - 1]) : 0.0f;
            }
            if (e->hp > 0) {
                e->state = 3;
            } else {
                const bool boss = isBossKind(e->kind);
                destroyEnemy(this, e, Cause::Gun);
                removedEnemy = boss;
            }
            create_pentx(FlyType == 3 ? 10 : 11, b->getPosition());
            b->removeBullet();
            if (j < pzdList.size() && pzdList[j] == b) ++j;
            loadShotBoxes(pzdList, shots, span);
            eb = enemySprite::enemyHitBox(e);
        }
        if (!removedEnemy || (i < enemyList.size() && enemyList[i] == e)) ++i;
    }
    shots.clear();
}

void GameLayer::isHitPZD_NPT() {
    for (std::size_t i = 0; i < paotongList.size(); ++i) {
        paotongSprite* t = paotongList[i];
        for (std::size_t j = 0; j < pzdList.size() && t->state != 4;) {
            pzdSprite* b = pzdList[j];
            if (!enemySprite::EvadeRect_pzd_paoTong(b, t, 0)) {
                ++j;
                continue;
            }
            hurtTurret(this, t, true);
            create_pentx(FlyType == 3 ? 10 : 11, b->getPosition());
            b->removeBullet();
            if (j < pzdList.size() && pzdList[j] == b) ++j;
        }
    }
}

void GameLayer::isHitPDZ_N() {
    for (std::size_t k = 0; k < bombList.size(); ++k) {
        txSprite* bomb = activeBomb(this, k);
        if (!bomb) continue;
        for (std::size_t i = 0; i < enemyList.size();) {
            enemySprite* e = enemyList[i];
            if (e->state == 4 || !enemySprite::EvadeRect_pdz(bomb, e, 0)) {
                ++i;
                continue;
            }
            if (!isBossKind(e->kind) || bossTimerShown) e->hp -= 1;
            if (e->hp > 0) {
                e->state = 3;
            } else {
                destroyEnemy(this, e, Cause::Bomb);
            }
            if (i < enemyList.size() && enemyList[i] == e) ++i;
        }
    }
}

void GameLayer::isHitPDZ_NPT() {
    for (std::size_t k = 0; k < bombList.size(); ++k) {
        txSprite* bomb = activeBomb(this, k);
        if (!bomb) continue;
        for (std::size_t i = 0; i < paotongList.size(); ++i) {
            paotongSprite* t = paotongList[i];
            if (t->state == 4 || !enemySprite::EvadeRect_pdz_paoTong(bomb, t, 0)) continue;
            hurtTurret(this, t, false);
        }
    }
}

void GameLayer::isHitPDZ_NZD() {
    for (std::size_t k = 0; k < bombList.size(); ++k) {
        txSprite* bomb = activeBomb(this, k);
        if (!bomb) continue;
        for (std::size_t i = 0; i < nzdList.size();) {
            nzdSprite* b = nzdList[i];
            if (!enemySprite::EvadeRect_pdz_nzd(bomb, b, 0)) {
                ++i;
                continue;
            }
            b->removeBullet();
            if (i < nzdList.size() && nzdList[i] == b) ++i;
        }
    }
}

void GameLayer::isHitPL_DJ() {
    if (!plane) return;
    for (std::size_t i = 0; i < djList.size();) {
        penSprite* item = djList[i];
        const bool pickable = (item->kind >= 3 && item->kind <= 6) || item->kind == 20;
        if (!pickable || !enemySprite::EvadeRect_pl_dj(plane, item, 0)) {
            ++i;
            continue;
        }
        eng::RefPtr<penSprite> keep(item);
        use_dj(item);
        if (item->getParent()) item->removeFromParentAndCleanup(true);
        djList.eraseObject(item);
        if (i < djList.size() && djList[i] == item) ++i;
    }
}

void GameLayer::isHitZuiZhong_n() {
    for (std::size_t i = 0; i < enemyList.size(); ++i) {
        enemySprite* e = enemyList[i];
        if (e->state == 4) continue;
        std::vector<eng::RefPtr<MainRoleBullet2>> spent;
        for (std::size_t j = 0; j < missileList.size() && e->state != 4; ++j) {
            MainRoleBullet2* m = missileList[j];
            if (!m->getParent()) continue; // already spent on an earlier enemy this frame
            const eng::Rect mbox = m->worldBox();
            if (!e->worldBox().intersectsRect(mbox)) continue;
            create_pentx(12, m->getPosition());
            m->removeTrail();
            m->removeFromParentAndCleanup(true);
            spent.emplace_back(m);

            const bool guarded = isBossKind(e->kind) || e->kind == 17;
            if (!guarded || bossTimerShown) e->hp -= 10;
            if (e->hp > 0) {
                e->state = 3;
                for (std::size_t k = 0; k < paotongList.size(); ++k) {
                    paotongSprite* t = paotongList[k];
                    if (t->state == 4) continue;
                    const Vec2 w = t->getParent() ? t->getParent()->convertToWorldSpace(t->getPosition()) : t->getPosition();
                    const eng::Rect tbox(w.x, w.y, t->getContentSize().width, t->getContentSize().height);
                    if (tbox.intersectsRect(mbox)) hurtTurret(this, t, true);
                }
            } else if (guarded) {
                e->hp += 2; // missiles never finish a boss or the warship
                e->state = 3;
            } else if (e->kind == 40) {
                // Kind 40 pays nothing but the kill, to missiles as to the guns.
                e->state = 4;
                killCount += 1;
                AddJianDiLv();
            } else {
                for (std::size_t k = 0; k < paotongList.size(); ++k) {
                    paotongSprite* t = paotongList[k];
                    if (t->state == 4 || !enemySprite::EvadeRect_paoTong(t, e, 0)) continue;
                    t->state = 4;
                    GameSound::PlayEddects(2);
                    create_tx(1, t->getPosition());
                }
                e->state = 4;
                killCount += 1;
                AddJianDiLv();
                GameSound::PlayEddects(2);
                const Vec2 p = e->getPosition();
                create_jinbi(3, p, p);
                debris(this, p, 100);
            }
        }
        for (auto& m : spent) m->removeMissile();
    }
}

void GameLayer::AddJianDiLv() {
    float b = 80;
    if (FlyType == 2 && HL_LV == 9) b = 58;
    else if (FlyType == 2 && HL_LV == 8) b = 75;
    else if (FlyType == 3 && HL_LV == 9) b = 75;
    const int stage = (LEVEL >= 1 && LEVEL <= 9) ? LEVEL : 1;
    if (killRatio < 90) killRatio += b / JianDiLv[stage - 1];
    else killRatio = 90;
    showJdlBar();
}

void GameLayer::AddJianDiLv1() {
    if (killRatio < 100) killRatio += 10;
    else killRatio = 100;
    showJdlBar();
}
