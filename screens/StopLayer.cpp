#include "screens/StopLayer.h"

#include "battle/GameLayer.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "screens/HelloWorld.h"
#include "screens/ScreenKit.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/MenuItemScale.h"

using namespace eng;

namespace {
void setItemLook(MenuItemSprite* item, uint8_t opacity, float scale) {
    if (!item) return;
    for (Node* img : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
        if (img) img->setOpacity(opacity);
    item->setScale(scale);
}
} // namespace

StopLayer* StopLayer::create() { return screens::make<StopLayer>(); }

Scene* StopLayer::scene() { return screens::sceneWith<StopLayer>(); }

bool StopLayer::init() {
    if (!Layer::init()) return false;
    jiemianID = screenid::pause;
    Singleton<Global>::instance()->p_StopLayer = this;
    battleFrozen_ = STOP;
    SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");

    addChild(LayerColor::create(Color4B{0, 0, 0, 216}));

    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    menu->setHandlerPriority(screens::kPanelTouchPriority);
    if (MenuItemSprite* blocker = MenuItemScale::create("tc.png", "tc.png", this, nullptr)) {
        blocker->setPosition(640, 360);
        blocker->setScale(100);
        setItemLook(blocker, 0, 100);
        menu->addItem(blocker, 0);
    }
    addChild(menu, 1);

    Sprite* frame = screens::picture("buy/stopbj.png");
    frame->setPosition(640, 360);
    addChild(frame, 2);
    Sprite* title = screens::picture("buy/game_zanting.png");
    title->setPosition(640, 564);
    addChild(title, 3);

    // The two choices take touches before the blocker (higher z in the same menu).
    Menu* choices = Menu::create();
    choices->setPosition(0, 0);
    choices->setHandlerPriority(screens::kPanelTouchPriority - 1);
    continueItem = screens::button("buy/jixumenu.png", [this](Ref* s) { OnNext(s); });
    continueItem->setPosition(640, 412);
    giveUpItem = screens::button("buy/fangqimenu.png", [this](Ref* s) { OnBack(s); });
    giveUpItem->setPosition(640, 282);
    choices->addItem(continueItem);
    choices->addItem(giveUpItem);
    addChild(choices, 5);

    selectIndex = kContinue;
    // A remote player must see where Enter acts from the start, so the first choice is
    // highlighted at once rather than after the first Up or Down.
    highlight();
    return true;
}

void StopLayer::highlight() {
    setItemLook(continueItem, selectIndex == kContinue ? 255 : 50, selectIndex == kContinue ? 1.0f : 0.98f);
    setItemLook(giveUpItem, selectIndex == kGiveUp ? 255 : 50, selectIndex == kGiveUp ? 1.0f : 0.98f);
}

void StopLayer::upClick() {
    if (jiemianID != screenid::pause) return;
    selectIndex = selectIndex <= kContinue ? kGiveUp : selectIndex - 1;
    highlight();
}

void StopLayer::downClick() {
    if (jiemianID != screenid::pause) return;
    selectIndex = selectIndex >= kGiveUp ? kContinue : selectIndex + 1;
    highlight();
}

void StopLayer::enterClick() {
    if (jiemianID != screenid::pause) return;
    if (selectIndex == kGiveUp)
        giveUp();
    else
        resumeBattle();
}

void StopLayer::backClick() {
    if (jiemianID != screenid::pause) return;
    resumeBattle();
}

void StopLayer::OnNext(Ref*) {
    if (jiemianID != screenid::pause) return;
    resumeBattle();
}

void StopLayer::OnBack(Ref*) {
    if (jiemianID != screenid::pause) return;
    giveUp();
}

void StopLayer::resumeBattle() {
    if (closed_) return;
    closed_ = true;
    // Continue unfreezes a running battle. A battle that was frozen by its own sequence
    // when the panel opened (the last life lost and the result panel on its way, the boss
    // beaten and the card flip on its way, a lost life before the fly-in) stays frozen: that
    // sequence ends the freeze itself, and clearing it here let a destroyed plane go on
    // firing and the stage script go on spawning under the result panel.
    if (!battleFrozen_) STOP = false;
    GameLayer* battle = Singleton<Global>::instance()->p_GameLayer;
    if (battle) battle->BackThisTouch();
    jiemianID = screenid::battle;
    GameSound::PlayEddects(0);
    Director::instance().resume();
    screens::removeFromRunningScene(kTag);
    if (battle) {
        for (MenuItem* b : {battle->btnBomb, battle->btnXuLi, battle->btnArmour})
            if (b) b->setEnabled(true);
    }
}

void StopLayer::giveUp() {
    if (closed_) return;
    closed_ = true;
    GameSound::PlayEddects(0);
    Director::instance().resume();
    Director::instance().replaceScene(HelloWorld::scene());
    GameSound::StopMusic();
    GameSound::MusicPlay(0, true);
}
