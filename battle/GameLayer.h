#pragma once
// The battle screen: one layer alone in its scene that owns the map, the player plane,
// the HUD and every list of live battle objects, and runs the battle's frame step.
// Members are public: bullets, enemies, items and the panels over the battle reach them
// through the screen registry.
#include <string>
#include <vector>

#include "engine/assets/Animation.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Labels.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

// Battle objects (player side: battle/, enemy side: enemies/).
class pzdSprite;       // main-gun bullet
class nzdSprite;       // enemy bullet
class enemySprite;     // enemy unit
class paotongSprite;   // turret
class penSprite;       // power-up item, spark, armour bubble
class jinbiSprite;     // coin
class txSprite;        // effect (explosions, the bomb)
class LiaoJi;          // wingman
class MainRoleBullet;  // base of the homing missile
class MainRoleBullet2; // homing missile
class MainRoleBullet4; // lightning beam
class MainRoleBullet5; // laser

class GameLayer : public eng::Layer {
public:
    static GameLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void Key_kongge();
    virtual void upClick();
    virtual void downClick();
    virtual void leftClick();
    virtual void rightClick();
    virtual void Key_1();
    virtual void Key_3();
    virtual void Key_5();
    virtual void Relse_upClick();
    virtual void Relse_downClick();
    virtual void Relse_leftClick();
    virtual void Relse_rightClick();
    virtual void enterClick();
    virtual void backClick();
    virtual void menuClick();
    virtual void soundUpClick();
    virtual void soundDownClick();

    GameLayer();
    ~GameLayer() override;

    // ================= nodes =================
    eng::Sprite* mapNode2 = nullptr;          // second stage picture, layer z 0
    eng::Sprite* mapNode = nullptr;           // first stage picture: the map node, layer z 0
    eng::SpriteBatchNode* pzdBatch = nullptr; // main-gun bullets, layer z 1
    eng::Node* trailNode = nullptr;           // bullet trail streaks, layer z 1
    eng::Sprite* plane = nullptr;             // the player plane, layer z 1
    eng::Sprite* planeShadow = nullptr;       // child of plane, z -1
    eng::SpriteBatchNode* penBatch = nullptr; // armour bubble and sparks, layer z 3
    eng::LabelAtlas* lifeLabel = nullptr;     // lives, "%2d", layer z 5
    eng::Sprite* hudLeft = nullptr;           // "l-menudi.png", z 99
    eng::Sprite* hudRight = nullptr;          // "r-menudi.png", z 99
    eng::SpriteBatchNode* xuliBatch = nullptr;// batch on "xulitiao.png" on hudLeft
    eng::Sprite* xuliBar = nullptr;           // charge-bar fill (35 x 73 piece)
    eng::LabelAtlas* bombLabel = nullptr;     // bombs in stock, on hudLeft
    eng::MenuItem* btnBomb = nullptr;         // MenuItemScale "jineng1.png" -> OnDaZhao
    eng::MenuItem* btnXuLi = nullptr;         // MenuItemScale "jineng2.png" -> OnXuLi
    eng::MenuItem* btnArmour = nullptr;       // MenuItemScale "jineng3.png" -> OnDunPai
    eng::MenuItem* btnPause = nullptr;        // MenuItemScale "shangchengback.png" -> OnExit
    eng::Sprite* hpSeg[8] = {};               // armour gauge "hp1.png".."hp8.png" on btnArmour
    eng::Sprite* bujiBomb = nullptr;          // "buji.png" badge: no bombs left
    eng::Sprite* bujiArmour = nullptr;        // "buji.png" badge: no armour left
    eng::Sprite* jdlFrame = nullptr;          // "cao.png", frame of the kill-ratio bar
    eng::SpriteBatchNode* jdlBatch = nullptr; // batch on "tiao.png"
    eng::Sprite* jdlBar = nullptr;            // kill-ratio bar, width killRatio x 2.02
    eng::Sprite* coinIcon = nullptr;          // "qian.png"
    eng::Sprite* lifeIcon = nullptr;          // the plane picture at scale 0.5
    eng::LabelAtlas* bossSecLabel = nullptr;  // boss countdown seconds
    eng::LabelAtlas* bossColonLabel = nullptr;// ":" between the two
    eng::LabelAtlas* bossFrameLabel = nullptr;// boss countdown frames
    // Children of mapNode.
    eng::SpriteBatchNode* enemyBatch = nullptr; // "npc/enemys.png", z 1
    eng::Sprite* cloud = nullptr;               // "yun1.png", stages 1, 3, 5, 6, 9; z 2
    eng::SpriteBatchNode* nzdBatch = nullptr;   // enemy bullets on "zd/pzd.png", z 2
    eng::SpriteBatchNode* djBatch = nullptr;    // dropped items on "pen.png", z 2
    eng::SpriteBatchNode* txBatch = nullptr;    // effects and the bomb on "txes.png", z 100
    penSprite* armourBubble = nullptr;          // kind 2 item while the armour is on

    // ================= lists (a sprite is listed exactly while it is live) =================
    eng::RefVector<pzdSprite> pzdList;         // main-gun bullets
    eng::RefVector<nzdSprite> nzdList;         // enemy bullets
    eng::RefVector<enemySprite> enemyList;     // enemies
    eng::RefVector<paotongSprite> paotongList; // turrets
    eng::RefVector<penSprite> djList;          // power-up items lying on the map
    eng::RefVector<eng::Sprite> bombList;      // the bomb sprite (a txSprite) while active
    eng::RefVector<LiaoJi> liaojiList;         // wingmen
    eng::RefVector<MainRoleBullet2> missileList; // homing missiles
    eng::RefVector<MainRoleBullet5> laserList;   // laser beams
    eng::RefVector<penSprite> armourList;      // the armour bubble while armour is on

    // ================= battle state =================
    float mapY = 0;            // Y written to mapNode every frame once started
    float mapY2 = 1750;        // Y written to mapNode2 every frame once started
    float scrollLimit = -1030; // -(height of the mapNode picture - 720)
    bool started = false;      // plane control, firing and collisions are on
    int wdFrames = 0;          // frames spent invincible
    bool wdBlinking = false;   // the blink of the current invincibility is running
    float xuliLevel = 73;      // empty part of the charge bar (73 empty, 0 full)
    bool xuliFull = false;
    bool xuliActive = false;
    int xuliFrames = 0;
    int xuliDuration = 180;
    float fireInterval = 6;
    bool bombActive = false;
    float bombSeconds = 0;
    eng::Vec2 bombCentre;
    bool armourOn = false;
    int bossSeconds = 0;
    int bossFrames = 60;
    bool bossTimerShown = false;
    bool bossEscaped = false;
    float killRatio = 0;
    int spawnCount = 0;        // enemies created in this battle (every create_enemy call)
    int dropCount = 0;         // armour items dropped
    int bombDropCount = 0;     // bomb items dropped
    bool gameOver = false;
    eng::Rect moveRect;        // where the plane's centre may go
    int respawnFrames = 0;     // frames of the fly-in after a lost life
    float cloudStep = 0;       // cloud drift in map points per frame

    // ---- plane control ----
    eng::Vec2 touchStart;  // finger position when the current touch began
    eng::Vec2 planeStart;  // plane position when the current touch began
    eng::Vec2 moveTarget;  // where the latest drag wants the plane (clamped)
    bool dragMoved = false;
    int tiltCount = 0;     // bank counter: steps toward -6 / +6 while dragging, back to 0 after
    int tiltDir = -1;      // bank direction of the current drag (-1 left, +1 right)
    float lastDragX = 0;   // finger X of the previous drag event (gives the bank direction)
    int bankStage = 0;     // bank drawn: -3..3 (set when tiltCount passes +-2, +-4, +-6)

    // ---- main-gun counters ----
    int sparkCount = 0;
    int xuliCount = 0;
    int timerCount = 0;
    int volleyCount = 0;
    int xuliShotFrames = 0;
    bool xuliLaserDone = false;
    bool laserDone[3] = {false, false, false}; // firepower 7, 8, 9
    bool liaojiMade = false;

    // ---- headless simulation and statistics (skyfront simulate) ----
    // simInvincible: the plane is never hit. The frame step skips isHitPL_N and
    // isHitPL_NZD and PL_hit returns at once; passes that hurt the plane elsewhere
    // must check it too.
    bool simInvincible = false;
    bool simNoFire = false;      // every player weapon stays silent (guns, wingmen, skills)
    // create_enemy adds 1 to spawnByKind[kind] (kinds 1..40; index 0 counts kinds out of
    // range). Whoever destroys an enemy adds 1 to killCount: the collision passes for
    // bullets, the bomb and missiles, the beams and lasers for their own kills.
    int spawnByKind[41] = {};
    int killCount = 0;
    int coinsCollected = 0;      // coin value picked up (counted by the coin itself)

    // ================= build, frame step, HUD =================
    void update(float dt) override; // the frame step
    void YUN_UPDATE(float dt);
    void HJ_update(float dt);
    void Game_chushi_1();
    void Game_chushi_2();
    void jinbi_scurr();
    void OnExit(eng::Ref* sender);
    void jiaoxue_update(float dt);
    void OnDunPai(eng::Ref* sender);
    void showJdlBar();         // redraws jdlBar from killRatio
    void showXuliBar();        // redraws xuliBar from xuliLevel

    // ================= plane control =================
    void wj_update_up(float dt);
    void wj_update_down(float dt);
    void wj_update_left(float dt);
    void wj_update_right(float dt);
    bool onTouchBegan(eng::Touch* t) override;
    void onTouchMoved(eng::Touch* t) override;
    void onTouchEnded(eng::Touch* t) override;
    void onTouchCancelled(eng::Touch* t) override;
    void TouchMoveBy(eng::Vec2 delta);
    eng::Vec2 MoveLimit(eng::Vec2 p) const;
    void FlyMove();
    void setWorldPosition();
    void BackThisTouch();
    eng::Vec2 planeMapPos() const; // plane position in map coordinates

    // ================= main gun =================
    void create_pzd(int type, float speed, float dx, float rotation, float power, float scale,
                    eng::Vec2 start, eng::Vec2 target);
    void pzd_zl();
    void removeAllLasers();
    void removeAllMissiles();
    void fireMissilePairs(int pairs);                 // plane 3: pairs k = 0..pairs-1
    void fireBeam(float heading, int strength);       // plane 1: MainRoleBullet4 on the plane
    void fireLaser(eng::Vec2 p, int kind, float sway); // plane 2: MainRoleBullet5 on the plane

    // ================= skills =================
    void OnDaZhao(eng::Ref* sender);
    void OnXuLi(eng::Ref* sender);
    void show_dz();
    void init_hj();
    void show_hj();
    void create_LiaoJi(int kind, eng::Vec2 p, float phase);
    void startBomb(bool fromItem);   // bomb from the stock (false) or a bomb item (true)
    void startXuLi(bool fromItem);   // charge shot from a full bar (false) or a charge item (true)

    // ================= pickups =================
    void create_pentx(int kind, eng::Vec2 p);
    void delete_pentx(eng::Node* node);
    void create_jinbi(int value, eng::Vec2 from, eng::Vec2 to);
    // Applies the pickup effect of an item of djList (kinds 3, 4, 20); called by isHitPL_DJ,
    // which then removes the item from djBatch and djList.
    void use_dj(penSprite* item);

    // ================= battle flow =================
    void SHOW_JingGao();
    void Delete_JingGao(eng::Node* node);
    void SHOW_BOSS_DJS();
    void UPDATE_BOSS_DJS(float dt);
    // The plane is hit by an enemy body or bullet at `from` (map coordinates) while PL_WD
    // is false: armour first, otherwise a life. Called by isHitPL_N / isHitPL_NZD.
    void PL_hit(eng::Vec2 from);
    void wj_fh(float dt);
    void PL_SW();
    void levelup();

    // ---- enemy side: defined in enemies/ ----
    // Stage-script state (zero when built).
    int zlCount[4] = {0, 0, 0, 0}; // the four spawn counters shared by the window triggers
    float zlClock = 0;             // stage 9 clock
    // Effects state.
    eng::Vec2 bonusPoint;          // centre of the bonus explosions
    int bonusTicks = 0;
    int bonusBeat = 0;

    void enemy_zl();
    void create_enemy(int kind, int variant, float speed, eng::Vec2 start, eng::Vec2 end);
    void createPaoTong(int kind, float speed, eng::Vec2 start, eng::Vec2 end);
    void creat_nzd(int moveMode, int direction, float heading, float step, eng::Vec2 from, eng::Vec2 to);
    // Moves every enemy bullet one frame, in nzdList's order (the order they were made),
    // right after the frame step; bullets made during this pass's frame wait for the next.
    void nzdPass(float dt);
    void isHitPL_N();
    void isHitPL_NZD();
    void isHitPZD_N();
    void isHitPZD_NPT();
    void isHitPDZ_N();
    void isHitPDZ_NPT();
    void isHitPDZ_NZD();
    void isHitPL_DJ();
    void isHitZuiZhong_n();
    void AddJianDiLv();
    void AddJianDiLv1();
    void Delete_ALL_PAOTONG();
    void create_tx(int kind, eng::Vec2 p);
    void create_tx2(float dt);
    void delete_tx(eng::Node* node);
    void delete_tx2(eng::Node* node);
    void delete_tx3(eng::Node* node);
    void delete_tx4(eng::Node* node);
    // ---- end of enemy side ----

    // The frame animation prefix + n + ".png", n = first .. end - 1, built on first use
    // and kept for the battle: sparks, bursts and coins start by the hundred a minute.
    eng::Animation* effectAnimation(const char* prefix, int first, int end, float delay);
private:
    // init()'s build steps, in the order it calls them.
    void initSharedState();
    void buildStageMap();
    void buildCloud();
    void buildBatchesAndLists();
    void resetBattleState();
    void buildPlane();
    void resetGunsAndMovement();
    void buildHudHalves();
    void buildChargeBar();
    void buildSkillButtons();
    void buildArmourGauge();
    void startArmour();
    void buildPauseButton();
    void buildKillRatioBar();
    void buildLivesAndCoins();
    void startFrameStep();
    void placeStageTanks();
    // A skill or pause button in a menu of its own (a blank item when its picture is missing).
    eng::MenuItem* addHudButton(const char* frame, eng::MenuItem::Handler h);
    struct EffectAnimation {
        std::string prefix;
        int first, end;
        float delay;
        eng::RefPtr<eng::Animation> animation;
    };
    std::vector<EffectAnimation> effectAnimations_;
};
