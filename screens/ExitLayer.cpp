/*
 * Lays a confirmation board over the dimmed main menu and takes `jiemianID` while it waits for a
 * key. Enter ends the director. Back hands the id to the menu at once but leaves the removal to a
 * scheduled callback, so the menu can already act on keys while the panel is still attached.
 */
#include "screens/ExitLayer.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "screens/ScreenKit.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/MenuItemScale.h"

using namespace eng;

ExitLayer* ExitLayer::create() { return screens::make<ExitLayer>(); }

Scene* ExitLayer::scene() { return screens::sceneWith<ExitLayer>(); }

bool ExitLayer::init() {
    if (!Layer::init()) return false;
    jiemianID = screenid::exitConfirm;
    Singleton<Global>::instance()->p_ExitLayer = this;
    SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");
    addChild(LayerColor::create(Color4B{0, 0, 0, 216}));

    // The item has no callback: it is there to take touches, scaled up 100 times and made
    // invisible through its images.
    if (MenuItemSprite* blocker = MenuItemScale::create("tc.png", "tc.png", this, nullptr)) {
        blocker->setPosition(640, 360);
        blocker->setScale(100);
        for (Node* img : {blocker->getNormalImage(), blocker->getSelectedImage(), blocker->getDisabledImage()})
            if (img) img->setOpacity(0);
        Menu* menu = Menu::create(blocker);
        menu->setPosition(0, 0);
        menu->setHandlerPriority(screens::kPanelTouchPriority);
        addChild(menu);
    }

    Sprite* board = screens::picture("buy/tuichubj.png");
    board->setPosition(640, 360);
    addChild(board, 1);
    return true;
}

void ExitLayer::enterClick() {
    if (jiemianID != screenid::exitConfirm) return;
    Director::instance().end();
}

void ExitLayer::backClick() {
    if (jiemianID != screenid::exitConfirm) return;
    jiemianID = screenid::mainMenu;
    scheduleOnce("close", [this](float) {
        // Removal can drop the last reference to the layer while its own callback is running, so
        // the layer is kept first.
        screens::keepUntilFrameEnd(this);
        removeFromParentAndCleanup(true);
    }, 0);
}
