#pragma once
// The planes' special weapons: homing missiles with a green trail (plane 3,
// MainRoleBullet2 on MainRoleBullet), the lightning beam (plane 1, MainRoleBullet4) and
// the laser (plane 2, MainRoleBullet5). Angles are degrees, 0 up, clockwise positive.
#include "engine/core/Ref.h"
#include "engine/scene/Labels.h"
#include "engine/scene/Sprite.h"

class GameLayer;
class enemySprite;

class MainRoleBullet : public eng::Sprite {
public:
    ~MainRoleBullet() override;
    float speed = 0;      // points per frame along the heading
    float sideDrift = 0;  // speed x tan(heading)
    GameLayer* game = nullptr;
};

// Homing missile: fans out sideways, swings back to straight up, then steers at the
// nearest enemy. Lives on the battle layer (z 10) and in missileList.
class MainRoleBullet2 : public MainRoleBullet {
public:
    static MainRoleBullet2* create(GameLayer* game, eng::Vec2 p, float heading, float speed, int pairIndex,
                                   bool sideFlag);
    ~MainRoleBullet2() override;

    bool sideFlag = false;
    float turnStep = 0;      // +-6 per frame while fanning out
    float curTurn = 0;       // +-6 per frame while steering at the aim point
    eng::RefPtr<enemySprite> target;
    eng::Vec2 lastAim;
    bool hasAim = false;
    bool turningOut = true;  // still swinging back to straight up
    bool steering = false;
    eng::Sprite* tail = nullptr;        // marker at the local origin
    eng::MotionStreak* trail = nullptr; // in the battle's trailNode

    void missileUpdate(float dt);
    void searchTarget(float dt);
    void aim(float dt);
    // Off the screen, its list and its trail.
    void removeMissile();
    void removeTrail();
};

// Lightning beam: grows from the plane's centre along its rotation, sweeps and locks on
// an enemy left of X 480, damages it every 0.1 s; expires after 2 s.
// The current frame of a picture that cycles by number ("txdz1.png", ...), looked up
// again only when the number changes.
struct CycledFrame {
    int number = 0;
    eng::SpriteFrame* frame = nullptr; // null when the cache has no such frame
};

class MainRoleBullet4 : public eng::Sprite {
public:
    static MainRoleBullet4* create(GameLayer* game, eng::Vec2 p, float heading, int strength);
    ~MainRoleBullet4() override;

    GameLayer* game = nullptr;
    int strength = 1;
    float turnRate = 0;
    bool turning = false;
    eng::RefPtr<enemySprite> locked;
    int frameCount = 0;
    CycledFrame picture;

    void beamUpdate(float dt);
    void beamDamage(float dt);
    void unlock();
};

// Laser: fixed to the plane's nose, sways sideways, is cut at the nearest enemy above
// the plane and takes 1 hit point per frame from it. Listed in laserList.
class MainRoleBullet5 : public eng::Sprite {
public:
    static MainRoleBullet5* create(GameLayer* game, eng::Vec2 p, int kind, float sway);
    ~MainRoleBullet5() override;

    GameLayer* game = nullptr;
    int kind = 0;           // 0 sways right first, 1 left first, 2 does not sway
    float swayAmp = 0;
    int swayDir = 1;
    eng::Vec2 startPoint;
    eng::RefPtr<enemySprite> target;
    int frameCount = 0;
    int meetCount = 0;
    CycledFrame picture;
    bool flipState = false;
    eng::Sprite* glow = nullptr;

    void laserUpdate(float dt);
    void removeLaser(); // off the plane (the caller empties laserList)
};

// Shared by beams and lasers: hit points off an enemy through a special weapon, with the
// boss rules (bosses only while the countdown shows, never finished) and the rewards.
namespace specialhit {
bool isBossKind(int kind); // 12, 16, 17, 20, 25, 29, 32, 34, 36 (the warship counts)
}
