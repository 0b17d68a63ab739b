#pragma once
// An enemy unit on the battle map: planes, tanks, boats, the warship and the bosses.
// Lives on the battle screen's enemyBatch (map coordinates) and in its enemyList.
#include <cmath>
#include <string>

#include "engine/assets/Animation.h"
#include "engine/scene/Sprite.h"

class enemySprite : public eng::Sprite {
public:
    float hp = 0;          // hit points left
    float hpUnit = 0;      // bosses: starting hp / 100 (scale of the hit-point bar)
    int state = 0;         // 0 normal, 3 hit (flash pending), 4 destroyed (removal pending)
    eng::Vec2 curPos;      // position integrated by the per-frame movers
    float speed = 0;       // points per frame (per-frame movers) or seconds (move-to programs)
    int variant = 0;       // direction or pose
    int kind = 0;          // 1..40
    float tilt = 0;        // rotation accumulated by the drifting movers
    eng::Sprite* wake1 = nullptr;  // boat wake of kinds 3 and 39 (on mapNode)
    eng::Sprite* wake2 = nullptr;  // boat wake of kind 4
    eng::Sprite* wake3 = nullptr;  // warship wake of kind 17
    eng::SpriteBatchNode* hpBarBatch = nullptr; // bosses: batch on "bosshp.png" on mapNode
    eng::Sprite* hpBar = nullptr;
    int fireCount = 0;     // frame counter of the kind's own fire

    ~enemySprite() override;
    static enemySprite* creatEnemy(eng::SpriteFrame* frame, int kind, float speed, eng::Vec2 start,
                                   eng::Vec2 end);
    // Frames prefix + n + ".png" (".jpg") for n = first .. end - 1 from the frame cache.
    static eng::Animation* animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                     bool jpg);

    void EnemyMove(int kind, float speed, eng::Vec2 start, eng::Vec2 end);
    void Enemyupdate(float dt);
    void move();
    void start_move();
    void _remove();
    void delete_bowen();

    // ---- overlap tests (first object, second object, margin or extra) ----
    static bool EvadeRect_pzd(eng::Node* bullet, enemySprite* enemy, float margin);
    static bool EvadeRect_pdz(eng::Node* bomb, enemySprite* enemy, float margin);
    static bool EvadeRect_pl(eng::Node* plane, enemySprite* enemy, float margin);
    static bool EvadeRect_pl_nzd(eng::Node* plane, eng::Node* bullet, float margin);
    static bool EvadeRect_pl_dj(eng::Node* plane, eng::Node* item, float margin);
    static bool EvadeRect_zuizhong_n(eng::Node* missile, enemySprite* enemy, float margin);
    static bool EvadeRect_paoTong(eng::Node* turret, enemySprite* enemy, float margin);
    static bool EvadeRect_pzd_paoTong(eng::Node* bullet, eng::Node* turret, int extra);
    static bool EvadeRect_pdz_paoTong(eng::Node* bomb, eng::Node* turret, int extra);
    static bool EvadeRect_pdz_nzd(eng::Node* bomb, eng::Node* bullet, float margin);

    // The two halves of EvadeRect_pzd, for passes that test many bullets against many
    // enemies: each side's box is worked out once and the pair test is a few float
    // comparisons, with the same arithmetic as EvadeRect_pzd.
    struct HitBox {
        eng::Vec2 c;     // centre (on the screen for an enemy, on the layer for a bullet)
        float hw = 0;    // scaled half width
        float hh = 0;    // scaled half height
    };
    struct EnemyHitBox {
        HitBox box;
        bool boss = false;   // bosses are hit only nearer their middle
        float shrinkX = 0;   // taken off the summed half width (bosses)
        float shrinkY = 0;   // taken off the summed half height (bosses)
    };
    static HitBox bulletHitBox(eng::Node* bullet);
    static EnemyHitBox enemyHitBox(enemySprite* enemy);
    static bool overlapsPzd(const HitBox& a, const EnemyHitBox& e, float margin) {
        float hx = a.hw + e.box.hw, hy = a.hh + e.box.hh;
        if (e.boss) {
            hx -= e.shrinkX;
            hy -= e.shrinkY;
        }
        const float dx = std::fabs(a.c.x - e.box.c.x), dy = std::fabs(a.c.y - e.box.c.y);
        return (dx < hx + margin && dy < hy) || (dy < hy + margin && dx < hx);
    }

private:
    void startProgram(eng::Vec2 start, eng::Vec2 end);
    void startWake(eng::Vec2 end);
    void fireOwnVolley();
    void updateBossBar();
    void hitTurrets(bool destroyed);
};
