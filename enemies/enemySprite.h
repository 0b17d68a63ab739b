#pragma once
// An enemy unit on the battle map: planes, tanks, boats, the warship and the bosses.
// Lives on the battle screen's enemyBatch (map coordinates) and in its enemyList.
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

private:
    void startProgram(eng::Vec2 start, eng::Vec2 end);
    void startWake(eng::Vec2 end);
    void fireOwnVolley();
    void updateBossBar();
    void hitTurrets(bool destroyed);
};
