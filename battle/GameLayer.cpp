// The battle screen: build, frame step, map scroll, clouds, HUD refresh, entry
// animation and the plane's controls.
#include "battle/GameLayer.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/BattleCommon.h"
#include "battle/LiaoJi.h"
#include "battle/MainRoleBullet.h"
#include "battle/PlaneSprite.h"
#include "battle/penSprite.h"
#include "battle/pzdSprite.h"
#include "engine/assets/TextureCache.h"
#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "enemies/enemySprite.h"
#include "enemies/nzdSprite.h"
#include "enemies/paotongSprite.h"
#include "shell/CFontNumber.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/MenuItemScale.h"

using eng::Vec2;

namespace {

eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

// Any unknown type gets plane 1's picture. The plane, its shadow and the lives icon all use this
// choice.
const char* planePicture(int flyType) {
    switch (flyType) {
    case 2: return "SelectScene/xunlei.png";
    case 3: return "SelectScene/huanying.png";
    default: return "SelectScene/feihuang.png";
    }
}

// The table is indexed by level - 1: level 3 plays track 5 and level 8 plays track 8. Levels
// outside 1 to 9 get track 1.
int stageMusic(int level) {
    static const int tracks[9] = {1, 4, 5, 6, 7, 1, 4, 8, 7};
    return (level >= 1 && level <= 9) ? tracks[level - 1] : 1;
}

// Whole seconds only; resetBattleState adds the 60 frames that go with them. Stage 9 falls to the
// default of 0.
int stageBossSeconds(int level) {
    switch (level) {
    case 1: case 2: case 3: case 5: case 7: return 30;
    case 4: return 20;
    case 6: return 25;
    case 8: return 80;
    default: return 0;
    }
}

// Points per frame, on top of the map's own scroll because the cloud is a child of the map. Stages
// without a cloud fall to 0.
float stageCloudSpeed(int level) {
    switch (level) {
    case 1: return 1;
    case 3: case 5: return 2;
    case 6: return 3;
    case 9: return 3.4f;
    default: return 0;
    }
}

// Sprite from a sheet frame, or from a stand-alone picture when no frame has that name.
eng::Sprite* frameSprite(const std::string& name) {
    if (eng::SpriteFrameCache::instance().hasFrame(name)) return eng::Sprite::createWithSpriteFrameName(name);
    return eng::Sprite::create(name);
}

} // namespace

namespace battle {

eng::Action* blinkForever(uint8_t low, float half) {
    auto* a = eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeTo::create(half, low), eng::FadeTo::create(half, 255)));
    // The tag goes on the outer repeat, which is the action the node runs. On an inner fade,
    // stopActionByTag would not find it.
    a->setTag(kTagBlink);
    return a;
}

void setLabelNumber(eng::LabelAtlas* label, const char* fmt, int value) {
    if (!label) return;
    char text[32];
    // "%d" and "%2d" (the HUD counters, set every frame) without going through printf.
    const bool plain = std::strcmp(fmt, "%d") == 0, two = !plain && std::strcmp(fmt, "%2d") == 0;
    if (plain || two) {
        // Writing starts at the second byte to leave room for a padding space in front. With
        // \"%2d\", 7 becomes a space and 7, while 12 and -1 already have two characters and stay
        // as they are.
        char* end = std::to_chars(text + 1, text + sizeof text - 1, value).ptr;
        char* begin = text + 1;
        if (two && end - begin < 2) *--begin = ' ';
        label->setString(std::string(begin, end));
        return;
    }
    std::snprintf(text, sizeof text, fmt, value);
    label->setString(text);
}

} // namespace battle

// ============================================================================
// creation
// ============================================================================

GameLayer::GameLayer() = default;
GameLayer::~GameLayer() = default;

// Two-step creation: init can fail, and then the half-built layer is deleted and null is returned.
// On success the layer is autoreleased, so it must be added to a parent to stay alive.
GameLayer* GameLayer::create() {
    auto* l = new GameLayer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

// The scene is returned even when the layer could not be built; it is then empty.
eng::Scene* GameLayer::scene() {
    auto* s = eng::Scene::create();
    if (auto* l = GameLayer::create()) s->addChild(l, 0);
    return s;
}

// Later steps use what earlier ones made without testing it: the batches hang on mapNode, the gun
// reset reads the plane's size, the charge bar and bomb label sit on hudLeft, and the armour
// segments sit on btnArmour. The tanks come last, since building the lists would clear them.
bool GameLayer::init() {
    if (!eng::Layer::init()) return false;
    // The build steps in their order (the order is part of the battle's state).
    initSharedState();
    buildStageMap();
    buildCloud();
    buildBatchesAndLists();
    resetBattleState();
    buildPlane();
    resetGunsAndMovement();
    buildHudHalves();
    buildChargeBar();
    buildSkillButtons();
    buildArmourGauge();
    startArmour();
    buildPauseButton();
    buildKillRatioBar();
    buildLivesAndCoins();
    startFrameStep();
    placeStageTanks();
    return true;
}

// Shared globals, the registry slot, upgrade levels; starts decoding the big pictures.
void GameLayer::initSharedState() {
    auto& st = store();
    jiemianID = screenid::battle;
    CanvasIndex = 1;
    Levelup_type = 0;
    PL_WD = false;
    STOP = false;
    // A stored selection of zero or less means stage 1.
    LEVEL = st.getInteger(skey::selectIndex) > 0 ? st.getInteger(skey::selectIndex) : 1;
    GameSound::StopMusic();
    // OnExit finds the battle through this pointer, so it has to be set before the pause button
    // can be used.
    Singleton<Global>::instance()->p_GameLayer = this;
    for (int& t : pao_sj) t = 0;
    started = false;
    fireInterval = 6;
    // A stored 0 counts as not set, so the level keeps the value it already had. The same holds
    // for the four lines below.
    if (st.getInteger(skey::HL_LV) != 0) HL_LV = st.getInteger(skey::HL_LV);
    if (st.getInteger(skey::HJ_LV) != 0) HJ_LV = st.getInteger(skey::HJ_LV);
    if (st.getInteger(skey::LJ_LV) != 0) LJ_LV = st.getInteger(skey::LJ_LV);
    if (st.getInteger(skey::DZ_LV) != 0) DZ_LV = st.getInteger(skey::DZ_LV);
    if (st.getInteger(skey::XL_LV) != 0) XL_LV = st.getInteger(skey::XL_LV);
    jiaoxue = false;
    jiaoxue_type = 10;
    ENG_LOG("battle: stage %d plane %d levels %d,%d,%d,%d,%d", LEVEL, FlyType, HL_LV, HJ_LV, LJ_LV, DZ_LV,
            XL_LV);

    // The battle's large pictures are decoded ahead of need while the scene is built and
    // its first frames run, in the order they are first drawn: the HUD sheet and the first
    // background (the first frame), bullets, enemies, items, effects, the boss and, last,
    // the second background (on screen after half a minute of scrolling).
    {
        // Only the picture names fall back to stage 1 for a level outside 1 to 9; LEVEL itself
        // stays unchanged. buildStageMap makes the same choice, so the pictures fetched here are
        // the ones it asks for.
        const int st9 = (LEVEL >= 1 && LEVEL <= 9) ? LEVEL : 1;
        eng::TextureCache::instance().prefetch({"mainlayer.png", "bj_" + std::to_string(st9) + "1.jpg", "zd/pzd.png",
                                                "npc/enemys.png", "pen.png", "txes.png", "npc/bosspo.png",
                                                "bj_" + std::to_string(st9) + "2.jpg"});
    }
}

// The stage's music and its two pictures, scrolled as one map.
void GameLayer::buildStageMap() {
    GameSound::MusicPlay(stageMusic(LEVEL), true);
    int stage = (LEVEL >= 1 && LEVEL <= 9) ? LEVEL : 1;
    char pic[32];
    std::snprintf(pic, sizeof pic, "bj_%d2.jpg", stage);
    mapNode2 = eng::Sprite::create(pic);
    // An empty sprite stands in, because setWorldPosition moves both map nodes without testing
    // them.
    if (!mapNode2) mapNode2 = eng::Sprite::create();
    std::snprintf(pic, sizeof pic, "bj_%d1.jpg", stage);
    mapNode = eng::Sprite::create(pic);
    if (!mapNode) {
        // Without its picture the map still has to scroll the stage's length.
        mapNode = eng::Sprite::create();
        mapNode->setContentSize(eng::Size(1280, 1750));
    }
    mapNode2->setAnchorPoint(Vec2(0, 0));
    // Placed directly above the first picture, whose height is taken as 1750. resetBattleState
    // starts mapY2 at the same value, so the first scroll step causes no jump.
    mapNode2->setPosition(0, 1750);
    mapNode->setAnchorPoint(Vec2(0, 0));
    mapNode->setPosition(0, 0);
    addChild(mapNode2, 0);
    addChild(mapNode, 0);
    // The lowest y at which a picture still reaches the top of the 720-point screen. For a height
    // of 1750 this is -1030.
    scrollLimit = -(mapNode->getContentSize().height - 720);
}

// The cloud over the map (not on stages 2, 4, 7, 8).
void GameLayer::buildCloud() {
    auto& frames = eng::SpriteFrameCache::instance();
    if (LEVEL != 2 && LEVEL != 4 && LEVEL != 7 && LEVEL != 8) {
        // The cloud is a HUD-sheet frame; the sheet is normally loaded by the front-end
        // already, but a battle opened directly must not lose its cloud.
        frames.addSpriteFramesWithFile("mainlayer.plist");
        cloud = frameSprite("yun1.png");
        if (cloud) {
            cloudStep = stageCloudSpeed(LEVEL);
            float h = cloud->getContentSize().height;
            // The cloud lives in map coordinates, so the map's y is taken off to place it just
            // above the top edge of the screen.
            cloud->setPosition(640, 720 + h / 2 - mapNode->getPositionY());
            mapNode->addChild(cloud, 2);
            schedule("YUN_UPDATE", [this](float dt) { YUN_UPDATE(dt); });
        }
    }
}

// The sprite sheets, batches and object lists.
void GameLayer::buildBatchesAndLists() {
    auto& frames = eng::SpriteFrameCache::instance();
    // Loaded here as well, because stages without a cloud skip the load in buildCloud.
    frames.addSpriteFramesWithFile("mainlayer.plist");
    frames.addSpriteFramesWithFile("zd/pzd.plist");
    // The plane's bullets hang on the layer and use screen coordinates. The batch for nzdList,
    // made from the same sheet, hangs on mapNode and scrolls with the map, so positions from the
    // two sides must be converted before they are compared.
    pzdBatch = eng::SpriteBatchNode::create("zd/pzd.png", 29);
    addChild(pzdBatch, 1);
    trailNode = eng::Node::create();
    addChild(trailNode, 1);
    pzdList.clear();
    nzdBatch = eng::SpriteBatchNode::create("zd/pzd.png", 29);
    mapNode->addChild(nzdBatch, 2);
    nzdList.clear();
    frames.addSpriteFramesWithFile("npc/enemys.plist");
    enemyBatch = eng::SpriteBatchNode::create("npc/enemys.png", 29);
    frames.addSpriteFramesWithFile("npc/bosspo.plist");
    mapNode->addChild(enemyBatch, 1);
    enemyList.clear();
    for (int& c : zlCount) c = 0;
    zlClock = 0;
    dropCount = 0;
    bombDropCount = 0;
    liaojiList.clear();
    missileList.clear();
    laserList.clear();
    armourList.clear();
    frames.addSpriteFramesWithFile("txes.plist");
    // Effects are drawn on the map above the enemies, which is why callers pass planeMapPos() and
    // not the plane's screen position.
    txBatch = eng::SpriteBatchNode::create("txes.png", 29);
    mapNode->addChild(txBatch, 100);
    bonusTicks = 0;
    bonusBeat = 0;
    bombList.clear();
    djList.clear();
    frames.addSpriteFramesWithFile("pen.plist");
    penBatch = eng::SpriteBatchNode::create("pen.png", 29);
    addChild(penBatch, 3);
    // Same sheet as penBatch but a batch of its own, since these sprites scroll with the map while
    // penBatch stays on the screen.
    djBatch = eng::SpriteBatchNode::create("pen.png", 29);
    mapNode->addChild(djBatch, 2);
    paotongList.clear();
}

// The boss timer, bomb, charge, map and kill counters.
void GameLayer::resetBattleState() {
    bossSeconds = stageBossSeconds(LEVEL);
    bossFrames = 60;
    bombSeconds = 0;
    // 73 is the full height of the bar's picture and means empty: the level counts down to 0,
    // which means charged.
    xuliLevel = 73;
    xuliFrames = 0;
    bombActive = xuliFull = xuliActive = false;
    mapY = 0;
    mapY2 = 1750;
    killRatio = 0;
    spawnCount = 0;
    gameOver = false;
}

// The plane and its shadow.
void GameLayer::buildPlane() {
    const char* planePic = planePicture(FlyType);
    plane = battle::PlaneSprite::create(planePic);
    // A blank plane of 100 by 100 keeps the battle running without the picture and gives the later
    // steps a size to work with.
    if (!plane) plane = battle::PlaneSprite::createBlank(eng::Size(100, 100));
    eng::Size ps = plane->getContentSize();
    addChild(plane, 1);
    // The shadow is a child of the plane, so it follows without code of its own; only the bank has
    // to be passed on to it in FlyMove.
    planeShadow = eng::Sprite::create(planePic);
    if (planeShadow) {
        planeShadow->setColor(eng::kBlack);
        planeShadow->setOpacity(100);
        planeShadow->setScale(0.6f);
        planeShadow->setPosition(ps.width / 2 + 25, ps.height / 2 - 50);
        plane->addChild(planeShadow, -1);
    }
    plane->setPosition(640, ps.height);
}

// Bomb centre, gun counters, movement rectangle, bank.
void GameLayer::resetGunsAndMovement() {
    const eng::Size ps = plane->getContentSize();
    bombCentre = plane->getPosition() + Vec2(0, 120);
    sparkCount = xuliCount = timerCount = volleyCount = xuliShotFrames = 0;
    xuliLaserDone = false;
    laserDone[0] = laserDone[1] = laserDone[2] = false;
    liaojiMade = false;
    // Limits for the plane's centre, not its edges. A plane of 100 by 100 may have its centre at x
    // 50 to 1230 and y 50 to 670.
    moveRect = eng::Rect(ps.width / 2, ps.height / 2, 1280 - ps.width, 720 - ps.height);
    tiltCount = 0;
    tiltDir = -1;
    bankStage = 0;
    dragMoved = false;
}

// The two HUD halves, outside the screen.
void GameLayer::buildHudHalves() {
    hudLeft = frameSprite("l-menudi.png");
    // Blank halves keep both pointers valid; the charge bar, the bomb label and the entry
    // animation use them without a test.
    if (!hudLeft) hudLeft = eng::Sprite::create();
    hudRight = frameSprite("r-menudi.png");
    if (!hudRight) hudRight = eng::Sprite::create();
    eng::Size ls = hudLeft->getContentSize(), rs = hudRight->getContentSize();
    hudLeft->setPosition(-ls.width / 2, ls.height / 2);
    hudRight->setPosition(1280 + rs.width / 2, rs.height / 2);
    addChild(hudLeft, 99);
    addChild(hudRight, 99);
}

// The charge bar (empty at first).
void GameLayer::buildChargeBar() {
    xuliBatch = eng::SpriteBatchNode::create("xulitiao.png", 29);
    if (xuliBatch) {
        hudLeft->addChild(xuliBatch);
        xuliBar = eng::Sprite::createWithTexture(xuliBatch->getTexture(), eng::Rect(0, 0, 35, 73));
        if (xuliBar) {
            // Anchored at its lower left corner, so the bar keeps its foot while showXuliBar
            // changes its height.
            xuliBar->setAnchorPoint(Vec2(0, 0));
            xuliBar->setPosition(80, 11);
            xuliBar->setOpacity(180);
            xuliBatch->addChild(xuliBar);
        }
    }
    showXuliBar();
}

// Never returns null: without its picture the button becomes a blank item with no handler, so
// callers can place and scale it without a test. Each button gets a menu of its own.
eng::MenuItem* GameLayer::addHudButton(const char* frame, eng::MenuItem::Handler h) {
    eng::MenuItem* item = MenuItemScale::create(frame, frame, this, std::move(h));
    if (!item) {
        eng::logf(eng::LogLevel::Debug, "battle: button picture %s missing", frame); // reported by the cache
        auto* blank = eng::MenuItemSprite::create(eng::Sprite::create(), nullptr, nullptr, nullptr);
        item = blank;
    }
    auto* menu = eng::Menu::create();
    menu->addItem(item);
    addChild(menu, 100);
    return item;
}

// The HUD's entry animation, the skill buttons and their badges.
void GameLayer::buildSkillButtons() {
    const eng::Size ls = hudLeft->getContentSize(), rs = hudRight->getContentSize();
    {
        // Slides in within 0.3 s, then shakes 10 points to either side in nine steps of 0.02 s.
        // Only the left half calls Game_chushi_1 at the end, so the next stage of the entry starts
        // once, about 0.48 s in.
        float x = ls.width / 2, y = ls.height / 2;
        hudLeft->runAction(eng::Sequence::create(
            {eng::MoveTo::create(0.3f, Vec2(x, y)), eng::MoveTo::create(0.02f, Vec2(x - 10, y)),
             eng::MoveTo::create(0.02f, Vec2(x + 10, y)), eng::MoveTo::create(0.02f, Vec2(x, y)),
             eng::MoveTo::create(0.02f, Vec2(x - 10, y)), eng::MoveTo::create(0.02f, Vec2(x + 10, y)),
             eng::MoveTo::create(0.02f, Vec2(x, y)), eng::MoveTo::create(0.02f, Vec2(x - 10, y)),
             eng::MoveTo::create(0.02f, Vec2(x + 10, y)), eng::MoveTo::create(0.02f, Vec2(x, y)),
             eng::CallFunc::create([this] { Game_chushi_1(); })}));
        float rx = 1280 - rs.width / 2, ry = rs.height / 2;
        hudRight->runAction(eng::Sequence::create(
            {eng::MoveTo::create(0.3f, Vec2(rx, ry)), eng::MoveTo::create(0.02f, Vec2(rx + 10, ry)),
             eng::MoveTo::create(0.02f, Vec2(rx - 10, ry)), eng::MoveTo::create(0.02f, Vec2(rx, ry)),
             eng::MoveTo::create(0.02f, Vec2(rx + 10, ry)), eng::MoveTo::create(0.02f, Vec2(rx - 10, ry)),
             eng::MoveTo::create(0.02f, Vec2(rx, ry)), eng::MoveTo::create(0.02f, Vec2(rx + 10, ry)),
             eng::MoveTo::create(0.02f, Vec2(rx - 10, ry)), eng::MoveTo::create(0.02f, Vec2(rx, ry))}));
    }
    btnBomb = addHudButton("jineng1.png", [this](eng::Ref* s) { OnDaZhao(s); });
    {
        eng::Size bs = btnBomb->getContentSize();
        btnBomb->setPosition(bs.width / 2 + 3, 1.5f * bs.height + 11);
    }
    // The \"3\" is only a first text; update and HJ_update replace it with the stored count.
    bombLabel = eng::LabelAtlas::create("3", "WinOrLoseLayer/shuzi01.png", 21, 26, '0');
    if (bombLabel) {
        bombLabel->setAnchorPoint(Vec2(0, 0));
        bombLabel->setPosition(90, 90);
        hudLeft->addChild(bombLabel);
    }
    // Returns a new action each time, because both badges run one at the same moment.
    auto pulse = [] {
        return eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(0.3f, 0.9f), eng::ScaleTo::create(0.3f, 1.1f), eng::DelayTime::create(0.3f)));
    };
    bujiBomb = frameSprite("buji.png");
    if (!bujiBomb) bujiBomb = eng::Sprite::create();
    bujiBomb->setPosition(44, 135);
    bujiBomb->setVisible(false);
    bujiBomb->runAction(pulse());
    addChild(bujiBomb, 500);
    bujiArmour = frameSprite("buji.png");
    if (!bujiArmour) bujiArmour = eng::Sprite::create();
    bujiArmour->setPosition(1231, 47);
    bujiArmour->setVisible(false);
    bujiArmour->runAction(pulse());
    addChild(bujiArmour, 500);
    btnXuLi = addHudButton("jineng2.png", [this](eng::Ref* s) { OnXuLi(s); });
    {
        eng::Size bs = btnXuLi->getContentSize();
        btnXuLi->setPosition(bs.width / 2 + 3.5f, bs.height / 2 + 3);
    }
    btnArmour = addHudButton("jineng3.png", [this](eng::Ref* s) { OnDunPai(s); });
    {
        eng::Size bs = btnArmour->getContentSize();
        btnArmour->setPosition(1280 - bs.width / 2 - 20, bs.height / 2 + 20);
    }
    // Stays disabled until update finds the charge bar full.
    btnXuLi->setEnabled(false);
    // The buttons are invisible at scale 0 until Game_chushi_1 grows them to full size.
    btnBomb->setScale(0);
    btnXuLi->setScale(0);
    btnArmour->setScale(0);
    // On a schedule of its own, so the counters keep following the store while STOP freezes
    // update.
    schedule("HJ_update", [this](float dt) { HJ_update(dt); });
}

// The armour gauge.
void GameLayer::buildArmourGauge() {
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "hp%d.png", i + 1);
        hpSeg[i] = frameSprite(name);
        // Each of the eight slots holds a sprite, blank if need be. As children of btnArmour they
        // grow with it during the entry.
        if (!hpSeg[i]) hpSeg[i] = eng::Sprite::create();
        hpSeg[i]->setPosition(27.5f, 27);
        btnArmour->addChild(hpSeg[i]);
    }
    init_hj();
}

// The armour the battle starts with.
void GameLayer::startArmour() {
    auto& st = store();
    // The very first battle starts with full armour of 8 and sets the flag. Later battles take
    // over the stored value, with 0 raised to 1, so a player who lost all armour still begins with
    // one point.
    if (st.getInteger(skey::fiyici_game) == 0) {
        pl_hp = 8;
        st.setInteger(skey::pl_hp, 8);
        st.setInteger(skey::fiyici_game, 1);
    } else {
        pl_hp = st.getInteger(skey::pl_hp);
        if (pl_hp == 0) pl_hp = 1;
        st.setInteger(skey::pl_hp, pl_hp);
    }
    st.flush();
    if (pl_hp > 0) {
        create_pentx(2, plane->getPosition() - Vec2(0, 20));
        show_hj();
        armourOn = true;
    } else {
        pl_hp = 0;
        armourOn = false;
    }
    show_hj();
}

// The pause button.
void GameLayer::buildPauseButton() {
    btnPause = addHudButton("shangchengback.png", [this](eng::Ref* s) { OnExit(s); });
    btnPause->setScale(1.6f);
    btnPause->setPosition(1240, 680);
}

// The kill-ratio bar and the coin icon.
void GameLayer::buildKillRatioBar() {
    jdlFrame = frameSprite("cao.png");
    if (jdlFrame) {
        jdlFrame->setPosition(151, 690);
        addChild(jdlFrame, 100);
    }
    jdlBatch = eng::SpriteBatchNode::create("tiao.png", 29);
    if (jdlBatch) {
        addChild(jdlBatch, 101);
        // The full width of 202 corresponds to a killRatio of 100, as showJdlBar draws 2.02 points
        // per unit.
        jdlBar = eng::Sprite::createWithTexture(jdlBatch->getTexture(), eng::Rect(0, 0, 202, 13));
        if (jdlBar) {
            jdlBar->setAnchorPoint(Vec2(0, 0));
            jdlBar->setPosition(83, 668);
            jdlBatch->addChild(jdlBar);
        }
    }
    showJdlBar();
    coinIcon = frameSprite("qian.png");
    if (coinIcon) {
        coinIcon->setPosition(166, 706);
        addChild(coinIcon, 100);
    }
}

// Lives and coins.
void GameLayer::buildLivesAndCoins() {
    auto& st = store();
    const char* planePic = planePicture(FlyType);
    // A battle cannot begin with zero lives: a stored 0 is replaced by 1 and written back, so that
    // PL_hit, which reads the store, starts from the same number.
    if (st.getInteger(skey::Lifenum) != 0) {
        Lifenum = st.getInteger(skey::Lifenum);
    } else {
        Lifenum = 1;
        st.setInteger(skey::Lifenum, 1);
        st.flush();
    }
    jinbiFont = CFontNumber::addCoinCounter(this, "battle", Vec2(231, 690), 5, jinbi_num);
    lifeLabel = eng::LabelAtlas::create("", "WinOrLoseLayer/shuzi.png", 21, 26, '0');
    if (lifeLabel) {
        battle::setLabelNumber(lifeLabel, "%2d", Lifenum);
        lifeLabel->setPosition(337, 670);
        addChild(lifeLabel, 5);
    }
    lifeIcon = eng::Sprite::create(planePic);
    if (lifeIcon) {
        lifeIcon->setScale(0.5f);
        lifeIcon->setPosition(321, 690);
        addChild(lifeIcon, 100);
    }
    // The counter grows to the right of x 231 and would reach into the lives icon from four
    // digits on (balances above 10,000 are normal): longer balances are drawn narrower so the
    // last digit stops 3 points short of the icon's picture.
    if (jinbiFont) {
        const float iconLeft = lifeIcon ? lifeIcon->getBoundingBox().origin.x : 291.0f;
        // The limit is a width measured from the counter's own position. With the counter at x 231
        // and the icon's edge at 291, 57 points remain.
        jinbiFont->setRightLimit(iconLeft - 3.0f - jinbiFont->getPosition().x);
    }
}

// The frame step, the bullet pass and touch.
void GameLayer::startFrameStep() {
    scheduleUpdate();
    // Runs beside update on its own schedule.
    schedule("nzdPass", [this](float dt) { nzdPass(dt); });
    setTouchPriority(0);
    // onTouchBegan accepts every touch, so with swallowing on, a touch that gets here goes no
    // further.
    setTouchSwallows(true);
    setTouchEnabled(true);
    jiaoxue = false;
    STOP = false;
    jiaoxue_type = 10;
}

// Stage 7's eight standing tanks.
void GameLayer::placeStageTanks() {
    if (LEVEL == 7) {
        static const Vec2 tanks[8] = {{805, 112}, {777, 230}, {845, 302}, {861, 459},
                                      {1130, 453}, {1100, 571}, {1165, 640}, {1182, 792}};
        for (const Vec2& p : tanks) create_enemy(6, 0, 3, p, p);
    }
}

// ============================================================================
// the frame step
// ============================================================================

void GameLayer::update(float) {
    // The bomb count is refreshed before the STOP test, so its label stays right while the battle
    // is frozen. The stage script already runs during the entry animation, but moving, shooting
    // and collisions wait for `started`.
    auto& st = store();
    // 1. bomb count (a negative stored count reads as none, as at every read of the key)
    DaZhao_num = st.getInteger(skey::DaZhao_num);
    if (DaZhao_num < 0) DaZhao_num = 0;
    battle::setLabelNumber(bombLabel, "%d", DaZhao_num);
    // 2. frozen
    if (STOP) return;
    // 3. stage script
    enemy_zl();
    // 4. plane, guns, invincibility, collisions
    if (started) {
        // Movement comes first: it also scrolls the map, so the shots and the hit tests below work
        // with this frame's positions.
        FlyMove();
        pzd_zl();
        // While PL_WD is set, the two tests that can hurt the plane are left out, but its bullets
        // still hit and items are still collected. The flag ends on the 181st counted frame, about
        // 3 s at 60 frames a second.
        if (PL_WD) {
            if (!wdBlinking && plane) {
                wdBlinking = true;
                plane->runAction(battle::blinkForever(100, 0.16f));
            }
            wdFrames += 1;
            if (wdFrames > 180) {
                if (plane) {
                    // Only the blink: a fly-in or exit flight still on its way goes on.
                    plane->stopActionByTag(battle::kTagBlink);
                    // Stopping a fade leaves the opacity wherever it was, so it is set back to
                    // full.
                    plane->setOpacity(255);
                }
                PL_WD = false;
                wdFrames = 0;
                wdBlinking = false;
            }
        } else if (!simInvincible) {
            isHitPL_N();
            isHitPL_NZD();
        }
        isHitPZD_N();
        isHitPZD_NPT();
        isHitPDZ_N();
        isHitPDZ_NPT();
        isHitPDZ_NZD();
        isHitPL_DJ();
        isHitZuiZhong_n();
    }
    // 5. charge bar
    if (xuliFull) return;
    xuliFrames += 1;
    // Once more than xuliDuration frames of refilling have passed, the guns return to the normal
    // interval of 6. Holding the counter at the limit keeps it from growing without end.
    if (xuliFrames > xuliDuration) {
        fireInterval = 6;
        xuliFrames = xuliDuration;
    }
    bool firstCharge = st.getInteger(skey::one_game) == 0;
    // The first charge takes about 1,825 frames (73 / 0.04), later ones about 1,217 (73 / 0.06).
    // The stored flag changes only when the bar is full, so the slow rate lasts for the whole
    // first charge.
    xuliLevel -= firstCharge ? 0.04f : 0.06f;
    if (xuliLevel <= 0) {
        if (xuliBar) {
            // An older blink is stopped first; two of them on one sprite would fight over its
            // opacity.
            xuliBar->stopActionByTag(battle::kTagBlink);
            xuliBar->runAction(battle::blinkForever(120, 0.5f));
        }
        if (btnXuLi) {
            btnXuLi->stopActionByTag(battle::kTagBlink);
            btnXuLi->runAction(battle::blinkForever(120, 0.5f));
            btnXuLi->setEnabled(true);
        }
        xuliFrames = 0;
        xuliFull = true;
        xuliLevel = 0;
        // The weapon cycles in pzd_zl read these two counters, so they start again from zero for
        // the coming charge shot.
        xuliCount = 0;
        timerCount = 0;
        if (firstCharge) {
            st.setInteger(skey::one_game, 1);
            st.flush();
        }
    }
    showXuliBar();
}

void GameLayer::showXuliBar() {
    if (!xuliBar) return;
    // The part of the picture from row `level` down is shown. At 73 nothing is visible, at 36.5
    // half of it and at 0 all of it. The clamp keeps the rectangle inside the picture.
    float level = xuliLevel < 0 ? 0 : (xuliLevel > 73 ? 73 : xuliLevel);
    xuliBar->setTextureRect(eng::Rect(0, level, 35, 73 - level));
}

void GameLayer::showJdlBar() {
    if (!jdlBar) return;
    jdlBar->setTextureRect(eng::Rect(0, 0, killRatio * 2.02f, 13));
}

// ============================================================================
// map scroll and clouds
// ============================================================================

void GameLayer::setWorldPosition() {
    // Called through FlyMove, so the map stands still during the entry and while STOP is set. Both
    // pictures move 0.5 a frame and keep their distance of 1750. When the second reaches
    // scrollLimit, the first stops with it: for a limit of -1030 that is after 5,560 frames, with
    // mapY at -2780.
    if (LEVEL != 8) mapY2 -= 0.5f;
    if (mapY > 0) mapY = 0;
    if (LEVEL != 8) {
        if (mapY2 < scrollLimit)
            mapY2 = scrollLimit;
        else
            mapY -= 0.5f;
    } else {
        // Stage 8 scrolls only the first picture and stops when its top edge meets the top of the
        // screen; the second stays parked above.
        mapY -= 0.5f;
        if (mapY < scrollLimit) mapY = scrollLimit;
    }
    mapNode->setPosition(0, mapY);
    mapNode2->setPosition(0, mapY2);
}

void GameLayer::YUN_UPDATE(float) {
    if (!cloud) return;
    float h = cloud->getContentSize().height;
    float mapNodeY = mapNode->getPositionY();
    cloud->setPositionY(cloud->getPositionY() - cloudStep);
    // True once the whole cloud is below the screen, in map coordinates. It then returns above the
    // top edge at a random x from 340 to 939.
    if (cloud->getPositionY() < -(h / 2) - mapNodeY) {
        long r = lrand48();
        cloud->setPosition(640 + static_cast<float>(r % 600) - 300, 720 + h / 2 - mapNodeY);
    }
}

// ============================================================================
// HUD
// ============================================================================

void GameLayer::HJ_update(float) {
    // Copies the stored counters into the fields and the HUD, so changes made elsewhere in the
    // store appear at the next call. The last step turns XL_LV into the charge length: 180 frames
    // at level 0, 380 at level 5, and no change outside 0 to 5.
    auto& st = store();
    // 1. armour
    pl_hp = st.getInteger(skey::pl_hp);
    if (pl_hp <= 0 && !armourList.empty()) {
        for (std::size_t i = 0; i < armourList.size(); ++i)
            if (armourList[i]->getParent()) armourList[i]->removeFromParent();
        armourList.clear();
        // The pointer is cleared together with the list, so that it cannot outlive the sprite it
        // referred to.
        armourBubble = nullptr;
    }
    if (bujiArmour) bujiArmour->setVisible(pl_hp <= 0);
    // 2. bombs
    int bombs = st.getInteger(skey::DaZhao_num);
    DaZhao_num = bombs > 0 ? bombs : 0;
    battle::setLabelNumber(bombLabel, "%d", DaZhao_num);
    if (bombLabel) bombLabel->setVisible(DaZhao_num > 0);
    if (bujiBomb) bujiBomb->setVisible(DaZhao_num == 0);
    // 3. coins
    int coins = st.getInteger(skey::jinbi_num);
    if (coins != 0) {
        jinbi_num = coins;
        if (jinbiFont) jinbiFont->SetNumber(jinbi_num);
    } else {
        jinbi_num = 0;
    }
    // 4. lives
    int lives = st.getInteger(skey::Lifenum);
    // A stored 0 is passed over here; PL_hit has already put the 0 on the label itself.
    if (lives != 0) {
        Lifenum = lives;
        battle::setLabelNumber(lifeLabel, "%2d", Lifenum);
    }
    // 5. charge length
    if (XL_LV >= 0 && XL_LV <= 5) xuliDuration = 180 + 40 * XL_LV;
}

// Refreshes the coin counter at once instead of waiting for the next HJ_update, and also draws a
// balance of 0.
void GameLayer::jinbi_scurr() {
    jinbi_num = store().getInteger(skey::jinbi_num);
    if (jinbiFont) jinbiFont->SetNumber(jinbi_num);
}

// ============================================================================
// entry animation
// ============================================================================

void GameLayer::Game_chushi_1() {
    // The left half again carries the callback: Game_chushi_2 follows after 1 s, just as the
    // button sequences of 0.3, 0.2 and 0.5 s come to their end.
    hudLeft->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeTo::create(0.5f, 255),
                                             eng::CallFunc::create([this] { Game_chushi_2(); })));
    hudRight->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeTo::create(0.5f, 255)));
    for (eng::MenuItem* b : {btnBomb, btnXuLi, btnArmour}) {
        if (!b) continue;
        b->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.2f, 1),
                                           eng::FadeTo::create(0.5f, 255)));
    }
}

// From here update lets the plane move and shoot, and drags are accepted. The charge button does
// not blink yet, as it is still disabled.
void GameLayer::Game_chushi_2() {
    started = true;
    if (btnBomb) btnBomb->runAction(battle::blinkForever(120, 0.5f));
    if (btnArmour) btnArmour->runAction(battle::blinkForever(120, 0.5f));
}

// ============================================================================
// small handlers
// ============================================================================

void GameLayer::OnExit(eng::Ref*) {
    // Goes through the shared pointer to the current battle, and enterClick decides whether a
    // pause is allowed.
    if (GameLayer* g = Singleton<Global>::instance()->p_GameLayer) g->enterClick();
}
void GameLayer::jiaoxue_update(float) {}
void GameLayer::OnDunPai(eng::Ref*) {}
void GameLayer::menuClick() {}
void GameLayer::Key_kongge() {}
void GameLayer::soundUpClick() { ENG_LOG("lu_SoundUp"); }
void GameLayer::soundDownClick() { ENG_LOG("lu_SoundDown"); }
void GameLayer::backClick() { ENG_LOG("lu_Back"); }

// ============================================================================
// plane control
// ============================================================================

void GameLayer::Relse_upClick() {
    // Starts the upward mover, which runs every frame until upClick takes it off. It is ignored
    // while another screen is in front, and a mover already running is not scheduled twice. The
    // other three directions work the same way.
    if (jiemianID != screenid::battle) return;
    ENG_LOG("lu_Relse_upClick");
    if (!isScheduled("wj_update_up")) schedule("wj_update_up", [this](float dt) { wj_update_up(dt); });
}
void GameLayer::Relse_downClick() {
    if (jiemianID != screenid::battle) return;
    ENG_LOG("lu_Relse_downClick");
    if (!isScheduled("wj_update_down")) schedule("wj_update_down", [this](float dt) { wj_update_down(dt); });
}
void GameLayer::Relse_leftClick() {
    if (jiemianID != screenid::battle) return;
    ENG_LOG("lu_Relse_leftClick");
    if (!isScheduled("wj_update_left")) schedule("wj_update_left", [this](float dt) { wj_update_left(dt); });
}
void GameLayer::Relse_rightClick() {
    if (jiemianID != screenid::battle) return;
    ENG_LOG("lu_Relse_rightClick");
    if (!isScheduled("wj_update_right"))
        schedule("wj_update_right", [this](float dt) { wj_update_right(dt); });
}
// The stopping handlers do not look at jiemianID, so a mover can be ended even when a panel has
// come up in the meantime.
void GameLayer::upClick() {
    ENG_LOG("lu_up");
    unschedule("wj_update_up");
}
void GameLayer::downClick() {
    ENG_LOG("lu_Down");
    unschedule("wj_update_down");
}
void GameLayer::leftClick() {
    ENG_LOG("lu_Left");
    unschedule("wj_update_left");
}
void GameLayer::rightClick() {
    ENG_LOG("lu_Right");
    unschedule("wj_update_right");
}

// Each direction has its own schedule, so two together move the plane diagonally. STOP is tested
// here because these calls do not pass through update.
void GameLayer::wj_update_up(float) {
    if (STOP || !plane) return;
    float s = plane->getScale(), h = plane->getContentSize().height;
    float y = plane->getPositionY() + 10;
    // Keeps the plane's scaled outline on the screen: at scale 1 and a height of 100, the centre
    // stops at y 670, the same limit MoveLimit uses.
    if (y > 720 - s * h / 2) y = 720 - s * h / 2;
    plane->setPositionY(y);
}
void GameLayer::wj_update_down(float) {
    if (STOP || !plane) return;
    float s = plane->getScale(), h = plane->getContentSize().height;
    float y = plane->getPositionY() - 10;
    if (y < s * h / 2) y = s * h / 2;
    plane->setPositionY(y);
}
void GameLayer::wj_update_left(float) {
    if (STOP || !plane) return;
    float s = plane->getScale(), w = plane->getContentSize().width;
    float x = plane->getPositionX() - 10;
    if (x < s * w / 2) x = s * w / 2;
    plane->setPositionX(x);
}
void GameLayer::wj_update_right(float) {
    if (STOP || !plane) return;
    float s = plane->getScale(), w = plane->getContentSize().width;
    float x = plane->getPositionX() + 10;
    if (x > 1280 - s * w / 2) x = 1280 - s * w / 2;
    plane->setPositionX(x);
}

// Remembers where both the finger and the plane were, so that a drag moves the plane by the
// finger's distance and it does not jump to the finger.
bool GameLayer::onTouchBegan(eng::Touch* t) {
    touchStart = t->getLocation();
    planeStart = plane ? plane->getPosition() : Vec2();
    lastDragX = touchStart.x;
    return true;
}

void GameLayer::onTouchMoved(eng::Touch* t) {
    if (!started) return;
    Vec2 loc = t->getLocation();
    // The bank follows the finger's horizontal motion; a vertical drag keeps the last side.
    if (loc.x < lastDragX) tiltDir = -1;
    else if (loc.x > lastDragX) tiltDir = 1;
    lastDragX = loc.x;
    TouchMoveBy(loc - touchStart);
}

void GameLayer::onTouchEnded(eng::Touch*) {}
void GameLayer::onTouchCancelled(eng::Touch*) {}

// The target is worked out from the start of the touch, not added up. With the plane at (640, 100)
// and a finger moved by (50, 40), it is (690, 140). Several moves in one frame simply overwrite
// each other, and FlyMove applies the last one.
void GameLayer::TouchMoveBy(Vec2 delta) {
    moveTarget = MoveLimit(planeStart + delta);
    dragMoved = true;
}

Vec2 GameLayer::MoveLimit(Vec2 p) const {
    if (moveRect.containsPoint(p)) return p;
    // Each axis is limited on its own, so a drag beyond one edge still slides along it. For a
    // plane of 100 by 100, (1300, 400) becomes (1230, 400).
    if (p.x < moveRect.getMinX()) p.x = moveRect.getMinX();
    else if (p.x > moveRect.getMaxX()) p.x = moveRect.getMaxX();
    if (p.y < moveRect.getMinY()) p.y = moveRect.getMinY();
    else if (p.y > moveRect.getMaxY()) p.y = moveRect.getMaxY();
    return p;
}

void GameLayer::FlyMove() {
    // 1. bank: step toward +-6 while drags arrive, back toward 0 between them
    if (dragMoved) {
        // A change of side passes through zero one step at a time, so a swing from full left to
        // full right takes 12 frames with drags.
        if (tiltDir < 0 && tiltCount > -6) tiltCount -= 1;
        else if (tiltDir > 0 && tiltCount < 6) tiltCount += 1;
    } else if (tiltCount > 0) {
        tiltCount -= 1;
    } else if (tiltCount < 0) {
        tiltCount += 1;
    }
    // An odd count keeps the previous stage. Rising counts 1, 2, 3 give stages 0, 1, 1, and
    // falling counts 6, 5, 4 give 3, 3, 2, so the picture changes at most every second frame.
    int stage = bankStage;
    if (tiltCount == 2 || tiltCount == 4 || tiltCount == 6 || tiltCount == -2 || tiltCount == -4 ||
        tiltCount == -6)
        stage = tiltCount / 2;
    else if (tiltCount == 0)
        stage = 0;
    if (stage != bankStage && plane) {
        bankStage = stage;
        // A lean into the turn and a narrower outline: 4 degrees and 6 % per step. Only the
        // pictures bank (plane and shadow): the lasers and beams on the plane stay upright,
        // so the bank never changes what they hit.
        const float lean = 4.0f * static_cast<float>(bankStage);
        // At stage -3 the lean is -12 degrees and the width factor 0.82. The width narrows equally
        // for both sides, hence the absolute value.
        const float squash = 1.0f - 0.06f * static_cast<float>(bankStage < 0 ? -bankStage : bankStage);
        if (auto* banked = dynamic_cast<battle::PlaneSprite*>(plane)) banked->setBank(lean, squash);
        if (planeShadow) {
            planeShadow->setRotation(lean);
            planeShadow->setTurnScaleX(squash);
        }
    }
    // 2. drag
    if (dragMoved) {
        if (plane) plane->setPosition(moveTarget);
        // Cleared every time, so a frame without a new drag lets the bank fall back toward level.
        dragMoved = false;
    }
    // 3. scroll
    setWorldPosition();
}

void GameLayer::BackThisTouch() {
    // Only the key movers are stopped (the drag has nothing running between frames). The
    // plane's own actions stay: the exit flight that ends in `levelup`, the fly-in after a
    // lost life and the invincibility blink must survive a pause.
    unschedule("wj_update_up");
    unschedule("wj_update_down");
    unschedule("wj_update_left");
    unschedule("wj_update_right");
}

// Turns the plane's screen position into map coordinates: with the map at y -500, a plane at (640,
// 200) is at (640, 700) on the map. Without a plane the result is the origin.
Vec2 GameLayer::planeMapPos() const {
    if (!plane) return Vec2();
    return plane->getPosition() - (mapNode ? mapNode->getPosition() : Vec2());
}

// Builds each animation once and hands out the same object afterwards. All four arguments form the
// key, and the delay is compared exactly, so even a slightly different delay makes a new entry.
// The list keeps the animation; callers only borrow the pointer.
eng::Animation* GameLayer::effectAnimation(const char* prefix, int first, int end, float delay) {
    for (const EffectAnimation& a : effectAnimations_)
        if (a.first == first && a.end == end && a.delay == delay && a.prefix == prefix) return a.animation.get();
    eng::Animation* anim = eng::Animation::createWithFrameRange(prefix, first, end, delay);
    effectAnimations_.push_back({prefix, first, end, delay, anim});
    return anim;
}
