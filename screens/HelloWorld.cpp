#include "screens/HelloWorld.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "screens/MenuLayer.h"
#include "screens/ScreenKit.h"
#include "screens/SelectScene.h"
#include "shell/CFontNumber.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using namespace eng;

namespace {

const char* const kStagePictures[9] = {
    "xuanguan/ccml.png", "xuanguan/bwxd.png", "xuanguan/hlnx.png", "xuanguan/txjc.png", "xuanguan/dpcq.png",
    "xuanguan/kzpx.png", "xuanguan/kydm.png", "xuanguan/mmjd.png", "xuanguan/wjms.png",
};

// The level panel sits left of the stage picture, above the lock panel's slide-in
// height: four rows of segments 16 points apart on the slots and under the row names
// that the background "bj01.jpg" draws for them.
constexpr float kSegX = 91; // centre of segment 0
constexpr float kSegPitch = 16;
constexpr float kRowY[HelloWorld::kRows] = {505, 453, 401, 349};
constexpr int kPanelZ = 99999999;      // level segments: over the bottom frame
constexpr int kOverFrameZ = 10000000; // just over the frame pictures (9999999)

constexpr float kPanelY = 235;

// A locked stage: its picture carries the padlock, and the start button and its ring
// are dimmed like the picture.
const Color3B kLockedTint{88, 88, 88};
const Color3B kOpenTint{255, 255, 255};
constexpr float kStageLockY = 470;

} // namespace

HelloWorld* HelloWorld::create() { return screens::make<HelloWorld>(); }

Scene* HelloWorld::scene() { return screens::sceneWith<HelloWorld>(); }

// Maps 1..9 to table slots 0..8; a number outside that range, such as 10, gets the picture of
// stage 1 instead of reading past the table.
const char* HelloWorld::stagePicture(int stage) {
    if (stage < 1 || stage > 9) return kStagePictures[0];
    return kStagePictures[stage - 1];
}

bool HelloWorld::init() {
    if (!Layer::init()) return false;
    SettingsStore& store = SettingsStore::instance();

    // 1. Screen id, registry, sheet.
    jiemianID = screenid::stageSelect;
    Levelup_type = 0;
    CanvasIndex = 2;
    Singleton<Global>::instance()->p_HelloWorld = this;
    SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");

    // 2. First run: stage 1 unlocked and chosen.
    profile::ensureNowIndex();

    // 3. Background.
    Sprite* bg = screens::picture("bj01.jpg");
    bg->setPosition(640, 360);
    addChild(bg);

    // 4. Lock panels, off screen while the stage is open.
    leftPanel = screens::picture("cj04.png");
    leftPanel->setPosition(kOpenX, kPanelY);
    leftPanel->setColor(Color3B{88, 88, 88});
    addChild(leftPanel, 2);
    Sprite* lock = screens::picture("suo.png");
    const Size ps = leftPanel->getContentSize();
    lock->setPosition(ps.width / 2 + 178, ps.height / 2);
    leftPanel->addChild(lock);
    rightPanel = screens::picture("cj04.png");
    rightPanel->setFlipX(true);
    rightPanel->setPosition(1698, kPanelY);
    rightPanel->setColor(Color3B{88, 88, 88});
    addChild(rightPanel, 2);

    // 5. Blinking arrows.
    for (int i = 0; i < 2; ++i) {
        Sprite* arrow = screens::picture("xuanguan/xiangyou.png");
        arrow->setFlipX(i == 0);
        arrow->setPosition(i == 0 ? 290 : 990, 370);
        arrow->runAction(RepeatForever::create(
            Sequence::create(FadeTo::create(0.5f, 0), FadeTo::create(0.5f, 255), DelayTime::create(0.5f))));
        addChild(arrow, 999999);
    }

    // 6. The centre button on its turning ring.
    startRing = screens::picture("cj01.png");
    startRing->setPosition(640, 87);
    startRing->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    addChild(startRing, 2);
    // The button Enter acts on stays in view over the bottom frame.
    ringCover = screens::picture("cj03.png");
    ringCover->setPosition(640, 87);
    addChild(ringCover, kOverFrameZ);
    centreButton = screens::picture("cj02.png");
    centreButton->setPosition(640, 87);
    addChild(centreButton, kOverFrameZ);

    // 7. Open on the highest unlocked stage (a profile that won stage 9 holds 10).
    unlockedCount = store.getInteger(skey::nowIndex);
    selectIndex = std::clamp(unlockedCount, 1, 9);

    // 8. The stage picture.
    stageSprite = screens::picture(stagePicture(selectIndex));
    stageSprite->setPosition(640, 360);
    stageSprite->setScale(1.7f);
    addChild(stageSprite);
    // The padlock on the picture of a locked stage (the screen opens on an open one).
    stageLock = screens::picture("suo.png");
    stageLock->setPosition(640, kStageLockY);
    stageLock->setVisible(false);
    addChild(stageLock, 1);

    // 9. "v1.png" (under the bottom frame's left console) and the upgrade-level panel.
    Sprite* v1 = screens::picture("v1.png");
    v1->setPosition(62, 36);
    addChild(v1, 99999);
    buildLevelPanel();

    // 10. The coin counter (kept hidden; the daily reward refreshes it).
    coinCounter = CFontNumber::addCoinCounter(this, "stage select", Vec2(100, 660), 5, 0);
    jinbiFont2 = coinCounter;
    if (coinCounter) {
        coinCounter->setVisible(false);
        jinbi_scurr();
    }

    // 11. Lives and bombs, cleaned up and written back.
    profile::readLifenum();
    DaZhao_num = profile::readDaZhaoNum();
    store.setInteger(skey::Lifenum, Lifenum);
    store.setInteger(skey::DaZhao_num, DaZhao_num);
    store.flush();

    // 12. Touch: back button, the invisible start button and arrow areas.
    MenuItemSprite* back = screens::button("back.png", [this](Ref*) { backClick(); });
    back->setPosition(36, 687);
    Menu* backMenu = Menu::create(back);
    backMenu->setPosition(0, 0);
    addChild(backMenu, 999999999);

    MenuItemSprite* start = screens::button("menu_kaishiyouxi.png", [this](Ref*) { enterClick(); });
    start->setPosition(642, 85);
    MenuItemSprite* left = screens::button("menu_tuichu.png", [this](Ref*) { upClick(); });
    left->setPosition(290, 370);
    MenuItemSprite* right = screens::button("menu_tuichu.png", [this](Ref*) { downClick(); });
    right->setPosition(990, 370);
    for (MenuItemSprite* it : {start, left, right})
        for (Node* img : {it->getNormalImage(), it->getSelectedImage(), it->getDisabledImage()}) img->setOpacity(0);
    Menu* touchMenu = Menu::create(start, left, right);
    touchMenu->setPosition(0, 0);
    addChild(touchMenu, 3);

    // 13. Frame pictures.
    Sprite* top = screens::picture("tou.png");
    top->setPosition(640, 654);
    addChild(top, 9999999);
    Sprite* bottom = screens::picture("touxia.png");
    bottom->setPosition(640, 108);
    addChild(bottom, 9999999);
    Sprite* title = screens::picture("xuanguanka.png");
    title->setPosition(640, 685);
    addChild(title, 9999999);

    DLvTuiJian();
    DLvUP();
    return true;
}

void HelloWorld::buildLevelPanel() {
    // Recommendation segments first, lit segments after them so they draw on top.
    for (int row = 0; row < kRows; ++row)
        for (int k = 0; k < kSegments[row]; ++k) {
            Sprite* s = screens::picture("t01.png");
            s->setPosition(kSegX + kSegPitch * k, kRowY[row]);
            s->runAction(RepeatForever::create(
                Sequence::create(FadeTo::create(0.36f, 100), FadeTo::create(0.36f, 255))));
            s->setVisible(false);
            addChild(s, kPanelZ);
            // Rows 1 to 3 fill columns 0 to 4 and leave columns 5 to 8 null, so code that walks
            // these arrays must stop at kSegments[row].
            tuijianSeg[row][k] = s;
        }
    for (int row = 0; row < kRows; ++row)
        for (int k = 0; k < kSegments[row]; ++k) {
            Sprite* s = screens::picture("t02.png");
            s->setPosition(kSegX + kSegPitch * k, kRowY[row]);
            s->setVisible(false);
            addChild(s, kPanelZ);
            litSeg[row][k] = s;
        }
}

void HelloWorld::jinbi_scurr() {
    jinbi_num = SettingsStore::instance().getInteger(skey::jinbi_num);
    if (jinbiFont2) jinbiFont2->SetNumber(jinbi_num);
}

void HelloWorld::showSelection() {
    unlockedCount = SettingsStore::instance().getInteger(skey::nowIndex);

    const char* file = stagePicture(selectIndex);
    if (Texture2D* tex = TextureCache::instance().addImage(file)) {
        stageSprite->setTexture(tex);
        stageSprite->setTextureRect(Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height));
    }

    const bool locked = !isUnlocked(selectIndex);
    const float targetX = locked ? kLockedX : kOpenX;
    if (leftPanel->getPositionX() != targetX) {
        leftPanel->stopAllActions();
        rightPanel->stopAllActions();
        leftPanel->runAction(EaseOut::create(MoveTo::create(kSlideSeconds, Vec2(targetX, kPanelY)), 2));
        rightPanel->runAction(
            EaseOut::create(MoveTo::create(kSlideSeconds, Vec2(locked ? 1298 : 1698, kPanelY)), 2));
    }
    stageSprite->setColor(locked ? kLockedTint : kOpenTint);
    showLockedLook(locked);

    DLvTuiJian();
    DLvUP();
}

void HelloWorld::showLockedLook(bool locked) {
    stageLock->setVisible(locked);
    for (Sprite* s : {startRing, ringCover, centreButton}) s->setColor(locked ? kLockedTint : kOpenTint);
}

void HelloWorld::upClick() {
    if (jiemianID != screenid::stageSelect) return;
    selectIndex = selectIndex <= 1 ? 9 : selectIndex - 1;
    showSelection();
}

void HelloWorld::downClick() {
    if (jiemianID != screenid::stageSelect) return;
    selectIndex = selectIndex >= 9 ? 1 : selectIndex + 1;
    showSelection();
}

void HelloWorld::enterClick() {
    if (jiemianID != screenid::stageSelect) return;
    kaishiyouxi1();
}

void HelloWorld::kaishiyouxi1() {
    // On a locked stage nothing happens: no sound, no message, and the screen stays.
    if (isUnlocked(selectIndex)) callBack();
}

void HelloWorld::callBack() {
    SettingsStore& store = SettingsStore::instance();
    // Saved and flushed before SelectScene is built, so the new scene can find the choice in the
    // store.
    store.setInteger(skey::selectIndex, selectIndex);
    store.flush();
    Director::instance().replaceScene(SelectScene::scene());
}

void HelloWorld::backClick() {
    if (jiemianID != screenid::stageSelect) return;
    GameSound::PlayEddects(0);
    jiemianID = screenid::mainMenu;
    Director::instance().replaceScene(MenuLayer::scene());
}
